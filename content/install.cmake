# cmake --install: the three programs in bin/, the game data in share/korvathel/base, and desktop
# entries with icons for the menus, the AppStream metadata and the manual pages. Installed programs
# read the data from the prefix and keep the player's files in the XDG user folders
# (platform/system/user_folders.h). cmake/packaging.cmake makes a Debian package of the same files.
include(GNUInstallDirs)
include(packaging)
foreach(program Korvathel EpisodeForge vyrConfig)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${VYR_RUN_DIR}/base/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvathel/base)
install(FILES
  ${CMAKE_CURRENT_LIST_DIR}/desktop/korvathel.desktop
  ${CMAKE_CURRENT_LIST_DIR}/desktop/episodeforge.desktop
  ${CMAKE_CURRENT_LIST_DIR}/desktop/vyrconfig.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/desktop/org.korvathel.korvathel.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons come with the generated data; a build without them installs the entries alone.
foreach(icon korvathel episodeforge vyrconfig)
  install(FILES ${VYR_RUN_DIR}/base/icons/${icon}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
endforeach()

# The manual pages, with the release's version and date, compressed as manual readers expect them
# (gzip -n: the same bytes every build).
find_program(VYR_GZIP gzip REQUIRED)
set(VYR_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(pages)
foreach(program Korvathel EpisodeForge vyrConfig)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${VYR_MAN_DIR}/${program}.6)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${program}.6 ${page} @ONLY)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${VYR_GZIP} -9nkf ${page}
    DEPENDS ${page}
    COMMENT "Compressing the manual page ${program}(6)"
    VERBATIM)
  list(APPEND pages ${page}.gz)
endforeach()
add_custom_target(vyr_man_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
