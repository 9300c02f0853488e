# Tests of the engine's mesh files, the model importers and the dynamic mesh animation.
vyr_add_test(mesh_formats_test
  SOURCES static_mesh_test.cpp model_import_test.cpp dynamic_mesh_test.cpp
  LIBS vyr_engine)
