# Tests of the graphics services on the real GL device: texture pool, camera, buffers, meshes, text, fader
# and the render-to-texture surface.
vyr_add_test(graphics_services_test
  SOURCES texture_pool_test.cpp camera_test.cpp buffers_test.cpp text_test.cpp mesh_test.cpp fader_test.cpp
    surface_test.cpp
  LIBS vyr_engine)
