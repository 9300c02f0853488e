# libFuzzer harnesses for the engine's mesh readers: static and dynamic mesh files, 3DS and OBJ.
foreach(_fuzzer static_mesh_fuzzer dynamic_mesh_fuzzer import_3ds_fuzzer import_obj_fuzzer)
  vyr_add_fuzzer(${_fuzzer}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_fuzzer}.cpp
    LIBS vyr_mesh_formats
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/${_fuzzer})
endforeach()
