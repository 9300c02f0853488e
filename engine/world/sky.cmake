# The sky box drawn around the eye.
target_sources(vyr_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sky.cpp)
