# Costs of the frame's services and of one loading-screen frame.
vyr_add_bench(frame_bench SOURCES frame_bench.cpp LIBS vyr_engine)
