# platform/gfx font rasteriser: FreeType glyphs of the face fontconfig matches, as coverage images.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VYR_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
vyr_add_library(vyr_platform_font_raster
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_raster.cpp
  PUBLIC_LIBS vyr_platform_system
  PRIVATE_LIBS Freetype::Freetype PkgConfig::VYR_FONTCONFIG)
