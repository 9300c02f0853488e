vyr_add_test(game_world_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/enemies_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helicopter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/particles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectiles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world_test.cpp
  LIBS vyr_game_world)

vyr_add_test(game_engine_world_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_world_host_test.cpp
  LIBS vyr_game_world)
