# Hit tests: segment against sphere, point distance, oriented boxes.
target_sources(vyr_engine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/collision.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_platform_gfx)
