# Frame times of text and .x mesh drawing on the GL device.
vyr_add_bench(graphics_frame_bench
  SOURCES frame_bench.cpp
  LIBS vyr_engine)
