# meshtool: imports 3DS/OBJ into the engine's static mesh file, prints mesh summaries, converts dynamic
# meshes. The commands live in a library (over the mesh formats alone, not the engine) so the tests can
# run them in-process too.
vyr_add_library(vyr_meshtool SOURCES ${CMAKE_CURRENT_LIST_DIR}/meshtool.cpp PUBLIC_LIBS vyr_mesh_formats)
vyr_add_program(meshtool SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS vyr_meshtool)
