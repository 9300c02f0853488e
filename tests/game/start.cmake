# The program's start-up as a process: display settings that fall back, content that is missing,
# unreadable or damaged, the exit status, and what a quit writes.
vyr_add_test(game_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_start_test.cpp
  LIBS vyr_core vyr_episode
  TIMEOUT 600)
target_compile_definitions(game_start_test PRIVATE VYR_BUILD_RUN_DIR="${VYR_RUN_DIR}")
add_dependencies(game_start_test Korvathel vyr_stage_base)
