# Benchmarks of input dispatch fed by synthetic SDL events.
find_package(SDL2 REQUIRED)
vyr_add_bench(input_bench SOURCES input_bench.cpp LIBS vyr_engine SDL2::SDL2)
