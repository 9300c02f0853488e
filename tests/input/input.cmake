# Tests of vyrDInput fed by synthetic SDL events and SDL's virtual controllers.
find_package(SDL2 REQUIRED)
vyr_add_test(input_test SOURCES input_test.cpp input_names_test.cpp pad_test.cpp LIBS vyr_engine SDL2::SDL2)
