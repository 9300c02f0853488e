vyr_add_bench(game_world_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_bench.cpp
  LIBS vyr_game_app)
if(TARGET game_world_bench)
  target_compile_definitions(game_world_bench PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
  add_dependencies(game_world_bench vyr_stage_base)
endif()
