# Placement of the HUD on screens of any shape.
vyr_add_test(game_hud_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_corner_test.cpp
  LIBS vyr_game_app)
