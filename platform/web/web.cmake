# The browser build (VYR_WEB, configured by scripts/web with emscripten's toolchain): the game only,
# no tools, tests or benchmarks. The platform libraries come from platform/web; the engine and the game
# are the desktop's, with the engine's thread wrapper swapped for one whose threads take turns with the
# main loop (a page has no threads). The page, its preloaded base/ and its settings are staged by platform/web/page.cmake.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "VYR_WEB needs emscripten's toolchain: use scripts/web")
endif()
set(VYR_TESTS OFF)
set(VYR_BENCH OFF)

add_subdirectory(platform/web)
add_subdirectory(engine)
add_subdirectory(game)

get_target_property(vyr_core_sources vyr_core SOURCES)
list(TRANSFORM vyr_core_sources REPLACE "^thread\\.cpp$" "thread_web.cpp")
set_property(TARGET vyr_core PROPERTY SOURCES ${vyr_core_sources})
# The thread wrapper takes its turns between frames (platform/web/frame_end.h).
target_link_libraries(vyr_core PRIVATE vyr_web_sdl)

include(${CMAKE_CURRENT_LIST_DIR}/page.cmake)
