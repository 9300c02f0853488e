# engine/input: keyboard, mouse and joysticks bound to the scenes' actions (vyrDInput).
target_sources(vyr_engine PRIVATE input.cpp input_names.cpp pad_codes.cpp)
target_link_libraries(vyr_engine PUBLIC vyr_platform_input)
