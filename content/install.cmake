# cmake --install: the three programs in bin/, the game data in share/korvathel/base, and desktop
# entries with icons for the menus. Installed programs read the data from the prefix and keep the
# player's files in the XDG user folders (platform/system/user_folders.h).
include(GNUInstallDirs)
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
# The icons come with the generated data; a build without them installs the entries alone.
foreach(icon korvathel episodeforge vyrconfig)
  install(FILES ${VYR_RUN_DIR}/base/icons/${icon}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
endforeach()
