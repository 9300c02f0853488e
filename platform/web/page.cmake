# The page of the browser build: Korvathel.js and Korvathel.wasm beside index.html, base/ (converted for
# the browser by build/bin/webassets, see scripts/web) packed into Korvathel.data and loaded into the
# page's file system at /game/base, with the page's first settings file.
set(VYR_WEB_BASE "" CACHE PATH "base/ converted for the browser (scripts/web makes it)")
if(NOT VYR_WEB_BASE OR NOT EXISTS ${VYR_WEB_BASE}/episode1.kep)
  message(FATAL_ERROR "VYR_WEB_BASE must name a converted base/ folder: use scripts/web")
endif()

# The game's main runs inside the page's own (process_start.cpp).
vyr_add_library(vyr_web_start SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_start.cpp)
target_compile_definitions(Korvathel PRIVATE main=KorvathelMain)
target_link_libraries(Korvathel PRIVATE vyr_web_start)

set(VYR_WEB_FLAGS -fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/compat.h)
foreach(target IN ITEMS Korvathel vyr_game_app vyr_game_world vyr_episode vyr_engine vyr_core vyr_mesh_formats
                        vyr_net vyr_web_sdl vyr_web_start vyr_platform_system vyr_platform_window vyr_platform_gpu
                        vyr_platform_font_raster vyr_platform_gfx vyr_platform_audio vyr_platform_input)
  target_compile_options(${target} PRIVATE ${VYR_WEB_FLAGS})
endforeach()

set(VYR_WEB_STAMP ${VYR_WEB_BASE}/../base.stamp)
target_link_options(Korvathel PRIVATE
  -fexceptions
  # The game's blocking main loop gives control back to the browser at every frame's end.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=262144
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=5242880
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','addRunDependency','removeRunDependency']"
  "SHELL:--preload-file ${VYR_WEB_BASE}@/game/base"
  "SHELL:--preload-file ${CMAKE_CURRENT_LIST_DIR}/vyr.cfg@/game/first-vyr.cfg")
set_target_properties(Korvathel PROPERTIES SUFFIX ".js"
  LINK_DEPENDS "${VYR_WEB_STAMP};${CMAKE_CURRENT_LIST_DIR}/vyr.cfg")

configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${VYR_RUN_DIR}/index.html COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/page.js ${VYR_RUN_DIR}/page.js COPYONLY)
