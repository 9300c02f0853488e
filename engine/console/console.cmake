target_sources(vyr_engine PRIVATE console.cpp)
