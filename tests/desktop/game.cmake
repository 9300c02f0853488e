# The built game on a desktop of its own (Xvfb, openbox), driven with real X events.
vyr_add_desktop_test(game_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_desktop_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET game_desktop_test)
  target_compile_definitions(game_desktop_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
  add_dependencies(game_desktop_test Korvathel vyr_stage_base)
endif()
