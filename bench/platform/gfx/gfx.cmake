# Benchmarks of platform/gfx: texture and model loading.
find_package(ZLIB REQUIRED)
vyr_add_bench(gfx_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_bench.cpp LIBS vyr_platform_gfx ZLIB::ZLIB)
