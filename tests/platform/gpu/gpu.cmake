vyr_add_test(platform_gpu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_smoke_test.cpp
  LIBS vyr_platform_gpu)
