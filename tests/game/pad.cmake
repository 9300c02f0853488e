# The game played with a virtual game pad.
vyr_add_test(game_pad_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET game_pad_test)
  target_compile_definitions(game_pad_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
  add_dependencies(game_pad_test Korvathel vyr_stage_base)
endif()
