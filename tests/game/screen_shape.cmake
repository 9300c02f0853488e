# The game's picture on a 16:9 back buffer with and without the kept 5:4 shape.
vyr_add_test(game_screen_shape_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_shape_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET game_screen_shape_test)
  target_compile_definitions(game_screen_shape_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
  add_dependencies(game_screen_shape_test Korvathel vyr_stage_base)
endif()
