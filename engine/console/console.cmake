# The drop-down console: lines, command line and commands (console.cpp), drawing (console_draw.cpp).
target_sources(vyr_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_draw.cpp)
