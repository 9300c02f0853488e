# The game world: helicopter, enemies, projectiles, particles, and a host for stepping it headless.
vyr_add_library(vyr_game_world
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/enemies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_world_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/headless_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/helicopter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/particles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pilot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player_stores.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world.cpp
  PUBLIC_LIBS vyr_engine vyr_episode vyr_platform_gfx)
