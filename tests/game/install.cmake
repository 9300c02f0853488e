# The installed game: cmake --install into a temporary prefix, then a scripted run of it.
vyr_add_test(game_install_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET game_install_test)
  target_compile_definitions(game_install_test PRIVATE VYR_CMAKE_COMMAND="${CMAKE_COMMAND}"
                             VYR_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(game_install_test Korvathel vyr_stage_base vyr_stage_settings)
  foreach(tool vyrConfig EpisodeForge)
    if(TARGET ${tool})
      add_dependencies(game_install_test ${tool})
    endif()
  endforeach()
endif()
