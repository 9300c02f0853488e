# Tests of EpisodeForge and vyrConfig: the real dialogs on Qt's off-screen platform, driven through
# their controls, with the files they write checked.
# Qt programs and their tests are left out with -DVYR_TOOLS=OFF.
if(VYR_TOOLS)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  vyr_add_test(episode_editor_test
    SOURCES episode_editor_test.cpp
    LIBS vyr_episode_editor Qt6::Test)
  if(TARGET episode_editor_test)
    # Screenshots of the dialogs go to the build folder for a look.
    target_compile_definitions(episode_editor_test PRIVATE VYR_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()

  vyr_add_test(config_tool_test
    SOURCES config_tool_test.cpp
    LIBS vyr_config_tool Qt6::Test)
  if(TARGET config_tool_test)
    target_compile_definitions(config_tool_test PRIVATE VYR_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
