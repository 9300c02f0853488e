# Tests of the dialog wrapper, on real Qt widgets with the off-screen platform.
# Qt programs and their tests are left out with -DVYR_TOOLS=OFF.
if(VYR_TOOLS)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  vyr_add_test(vyr_dialog_test
    SOURCES vyr_dialog_test.cpp
    LIBS vyr_platform_dialog Qt6::Test)
endif()
