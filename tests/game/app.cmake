vyr_add_test(game_app_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/input_script_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/control_board_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_scenes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/timedemo_stats_test.cpp
  LIBS vyr_game_app)
