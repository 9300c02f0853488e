# The engine's own mesh files (static and dynamic), the 3DS and OBJ importers, and skinned meshes.
target_sources(vyr_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mesh_buffers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dynamic_mesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hierarchy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_mesh.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_platform_gfx)
