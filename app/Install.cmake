# The manual beside the programs, and the desktop installation.

# The manual stands beside the executables in the build tree as well, so the
# window program finds it there too.
set(SCRIVETTE_MANUAL ${CMAKE_BINARY_DIR}/bin/scrivet.html)
add_custom_command(OUTPUT ${SCRIVETTE_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/scrivet.html ${SCRIVETTE_MANUAL}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scrivet.html
  COMMENT "Copying the manual beside the programs")
add_custom_target(scrivette_manual ALL DEPENDS ${SCRIVETTE_MANUAL})

# The programs, the module and the manual go into one folder the user can
# write to, since the settings file is created beside the program.
set(SCRIVETTE_APP_DIR lib/scrivette)
foreach(program scrivette scrivette-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${SCRIVETTE_APP_DIR})
  endif()
endforeach()
if(TARGET nkf32)
  install(TARGETS nkf32 LIBRARY DESTINATION ${SCRIVETTE_APP_DIR})
endif()
install(FILES scrivet.html DESTINATION ${SCRIVETTE_APP_DIR})
install(FILES scrivette.svg DESTINATION share/icons/hicolor/scalable/apps)

# Launchers on the PATH and the menu entry depend on the prefix, which is
# known only when installing.
install(CODE "set(SCRIVETTE_APP_DIR \"${SCRIVETTE_APP_DIR}\")
set(SCRIVETTE_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_SOURCE_DIR}/scrivette.desktop.in\")")
install(SCRIPT InstallLaunchers.cmake)
