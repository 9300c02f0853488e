# Tests of the frame's data services (vyr_core): log, error reports, settings, clock, threads, random.
vyr_add_test(frame_core_test
  SOURCES log_test.cpp errors_test.cpp ini_test.cpp perf_count_test.cpp thread_test.cpp random_test.cpp
  LIBS vyr_core)
