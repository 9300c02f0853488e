vyr_add_test(game_world_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/enemies_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helicopter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/particles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_stores_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world_test.cpp
  LIBS vyr_game_world)

vyr_add_test(game_engine_world_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_world_host_test.cpp
  LIBS vyr_game_world)
# The shipped campaign flown headless by the game's pilot.
vyr_add_test(game_campaign_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/campaign_test.cpp
  LIBS vyr_game_world)
target_compile_definitions(game_campaign_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
add_dependencies(game_campaign_test vyr_stage_base)
