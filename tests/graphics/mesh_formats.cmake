# Tests of the engine's mesh files, the model importers, the dynamic mesh animation and meshtool.
vyr_add_test(mesh_formats_test
  SOURCES static_mesh_test.cpp model_import_test.cpp dynamic_mesh_test.cpp meshtool_test.cpp skin_mesh_test.cpp mesh_draw_test.cpp
  LIBS vyr_meshtool vyr_engine)
if(TARGET mesh_formats_test)
  add_dependencies(mesh_formats_test meshtool)
  target_compile_definitions(mesh_formats_test PRIVATE VYR_MESHTOOL_PROGRAM="$<TARGET_FILE:meshtool>")
endif()
