# platform/dialog: the tools' dialogs, controls by id and message boxes on Qt 6 Widgets.
# Qt programs and their tests are left out with -DVYR_TOOLS=OFF.
if(VYR_TOOLS)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  vyr_add_library(vyr_platform_dialog
    SOURCES application.cpp dialog_window.cpp file_dialog.cpp message_box.cpp vyr_dialog.cpp
    PUBLIC_LIBS Qt6::Widgets vyr_platform_system)
endif()
