# Tests of EpisodeForge and vyrConfig: the real dialogs on Qt's off-screen platform, driven through
# their controls, with the files they write checked.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
vyr_add_test(episode_editor_test
  SOURCES episode_editor_test.cpp
  LIBS vyr_episode_editor Qt6::Test)
if(TARGET episode_editor_test)
  # Screenshots of the dialogs go to the build folder for a look.
  target_compile_definitions(episode_editor_test PRIVATE VYR_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
endif()
