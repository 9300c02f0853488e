# Tests of the application object: the single-instance lock in-process, and the whole frame started
# as a process (the test program below) in a temporary run directory.
vyr_add_test(frame_engine_test
  SOURCES instance_lock_test.cpp
  LIBS vyr_engine)

# The test program: never staged in the run directory.
if(VYR_TESTS)
  find_package(SDL2 REQUIRED)
  add_executable(frame_testapp frame_testapp.cpp)
  # Scripts are written with designated initialisers that leave the other fields at their defaults.
  target_compile_options(frame_testapp PRIVATE ${VYR_WARNINGS} -Wno-missing-field-initializers)
  target_link_libraries(frame_testapp PRIVATE vyr_engine SDL2::SDL2)
  set_target_properties(frame_testapp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

vyr_add_test(frame_process_test
  SOURCES frame_e2e_test.cpp
  LIBS vyr_core
  TIMEOUT 600)
if(TARGET frame_process_test)
  add_dependencies(frame_process_test frame_testapp)
  target_compile_definitions(frame_process_test PRIVATE FRAME_TESTAPP_PATH="$<TARGET_FILE:frame_testapp>"
                             VYR_MAKER_WEB_ADDRESS="${VYR_MAKER_WEB_ADDRESS}")
endif()
