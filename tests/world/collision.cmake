vyr_add_test(world_collision_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collision_test.cpp
  LIBS vyr_engine)
