#Synthetic input events for the game's scripted runs.
target_sources(vyr_platform_input PRIVATE ${CMAKE_CURRENT_LIST_DIR} / scripted_events.cpp)
