# The program run with hostile model files in place of a mission's landmark.
vyr_add_test(game_hostile_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_model_test.cpp
  LIBS vyr_core vyr_episode
  TIMEOUT 600)
target_compile_definitions(game_hostile_model_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
add_dependencies(game_hostile_model_test Korvathel vyr_stage_base)
