# The graphics services: texture pool, camera, meshes, vertex buffers and batches, text and the fader.
target_sources(vyr_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/camera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/triangle_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vertex_buffer.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_platform_gfx vyr_platform_font_raster)
