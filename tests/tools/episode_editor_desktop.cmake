# EpisodeForge on a desktop of its own (Xvfb and openbox): the built program driven with real X events.
if(VYR_TOOLS)
  vyr_add_desktop_test(episode_editor_desktop_test
    SOURCES episode_editor_desktop_test.cpp
    LIBS vyr_episode vyr_platform_system
    TIMEOUT 180)
  if(TARGET episode_editor_desktop_test)
    add_dependencies(episode_editor_desktop_test EpisodeForge)
    target_compile_definitions(episode_editor_desktop_test PRIVATE
      VYR_EPISODEFORGE="$<TARGET_FILE:EpisodeForge>" VYR_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
  endif()
endif()
