# GUI controls: rules and layout (gui.cpp), drawing (gui_draw.cpp).
target_sources(vyr_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gui_draw.cpp)
