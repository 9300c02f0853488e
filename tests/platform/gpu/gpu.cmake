vyr_add_test(platform_gpu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_draw_test.cpp ${CMAKE_CURRENT_LIST_DIR}/device_lighting_fog_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/device_texture_test.cpp
  LIBS vyr_platform_gpu)
