# The campaign text format (library, used by the asset generator) and its command-line converter.
vyr_add_library(vyr_episode_text
  SOURCES episode_text.cpp
  PUBLIC_LIBS vyr_episode)
add_executable(episode-text main.cpp)
target_compile_options(episode-text PRIVATE ${VYR_WARNINGS})
target_link_libraries(episode-text PRIVATE vyr_episode_text)
set_target_properties(episode-text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
