vyr_add_bench(game_world_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_bench.cpp
  LIBS vyr_game_world)
