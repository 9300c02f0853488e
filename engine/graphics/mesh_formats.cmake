# The engine's own mesh files (static and dynamic) and the 3DS and OBJ importers, in a library of their
# own that tools use without the engine; skinned meshes from .x files stay in the engine.
vyr_add_library(vyr_mesh_formats
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/mesh_buffers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/static_mesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dynamic_mesh.cpp
  PUBLIC_LIBS vyr_platform_gfx vyr_platform_gpu vyr_platform_system)
target_sources(vyr_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hierarchy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_mesh.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_mesh_formats)
