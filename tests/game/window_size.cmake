# The windowed game's size on a real desktop.
vyr_add_desktop_test(game_window_size_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_size_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET game_window_size_test)
  target_compile_definitions(game_window_size_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
  add_dependencies(game_window_size_test Korvathel vyr_stage_base)
endif()
