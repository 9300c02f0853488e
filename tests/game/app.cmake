vyr_add_test(game_app_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/input_script_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_scenes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timedemo_stats_test.cpp
  LIBS vyr_game_app)
# The program played by scripts in a temporary run directory.
vyr_add_test(game_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_e2e_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
target_compile_definitions(game_process_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
add_dependencies(game_process_test Korvathel vyr_stage_base)
# The game's screen on a started game in a temporary directory with the staged base files.
vyr_add_test(game_screen_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engine_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world_renderer_test.cpp
  LIBS vyr_game_app)
target_compile_definitions(game_screen_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
add_dependencies(game_screen_test vyr_stage_base)
