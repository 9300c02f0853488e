# The game: its application object, scenes, scripted runs, and the Korvathel program.
vyr_add_library(vyr_game_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/engine_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_script.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_scene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_scene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shop_scene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timedemo_stats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/victory_scene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/world_renderer.cpp
  PUBLIC_LIBS vyr_game_world vyr_engine vyr_episode vyr_platform_input)
vyr_add_program(Korvathel SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS vyr_game_app)
