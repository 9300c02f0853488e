# Benchmarks of the sound system on OpenAL Soft's null output.
vyr_add_bench(sound_bench SOURCES sound_bench.cpp LIBS vyr_engine)
