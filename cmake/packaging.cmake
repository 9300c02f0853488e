# The Debian package "korvathel": what content/install.cmake installs (the three programs, the game
# data, menu entries, icons, AppStream metadata and manual pages) under /usr, built by
# `cpack --config build/CPackConfig.cmake` or scripts/package. The library dependencies are read
# from the programs by dpkg-shlibdeps. The newest release in the metainfo gives the package's version
# and the manual pages' version and date (VYR_PACKAGE_VERSION, VYR_RELEASE_DATE).
set(VYR_METAINFO ${PROJECT_SOURCE_DIR}/content/desktop/org.korvathel.korvathel.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VYR_METAINFO})
file(STRINGS ${VYR_METAINFO} releases REGEX "<release version=\"[^\"]+\" date=\"[^\"]+\"")
if(NOT releases)
  message(FATAL_ERROR "${VYR_METAINFO} lists no <release version=\"...\" date=\"...\">")
endif()
list(GET releases 0 newest)
string(REGEX REPLACE ".*<release version=\"([^\"]+)\".*" "\\1" VYR_PACKAGE_VERSION "${newest}")
string(REGEX REPLACE ".* date=\"([^\"]+)\".*" "\\1" VYR_RELEASE_DATE "${newest}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvathel)
set(CPACK_PACKAGE_VERSION ${VYR_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvathel developers")
set(CPACK_PACKAGE_CONTACT "Korvathel developers <maintainers@korvathel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D arcade helicopter shooter, with its episode editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Fly an attack helicopter down the corridor, trim its speed, strafe, fire the machine gun and
launch the missiles bought between missions at fighters, missile planes, tanks, gunboats,
intercontinental missiles and the boss of each mission.

The package holds the game Korvathel, its episode editor EpisodeForge, its configuration tool
vyrConfig and the game's data.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the programs need that no library names: the GL and EGL libraries SDL opens at run time (and
# through them Mesa's drivers), the fonts every face falls back to, and Qt's platform plugins,
# without which the tools open no window.
set(depends "libgl1, libegl1, fonts-dejavu-core")
if(TARGET vyrConfig OR TARGET EpisodeForge)
  string(APPEND depends ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
# The log is opened in the browser after a failed run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Binary packages only.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
