# Run by cmake --install: the desktop entry for the prefix being installed
# to, with the program's absolute path, and the desktop's caches refreshed
# for an installation on this machine (dpkg's triggers refresh a
# package's). Set by the caller: SCRIVETTE_TEMPLATE, SCRIVETTE_MADE,
# SCRIVETTE_BINDIR, SCRIVETTE_DATADIR (the last two as GNUInstallDirs has
# them, relative to the prefix or absolute).
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${SCRIVETTE_${dir}}")
    set(${dir} "${SCRIVETTE_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${SCRIVETTE_${dir}}")
  endif()
endforeach()

# TryExec is the plain path; Exec quotes it when it holds a blank or
# another character that the entry's command line reserves.
set(SCRIVETTE_EXEC "${BINDIR}/scrivette")
if(SCRIVETTE_EXEC MATCHES "[\"`$\\\\%\n]")
  message(FATAL_ERROR "The desktop entry cannot name the program ${SCRIVETTE_EXEC}: "
                      "install to a prefix without quotes, dollars, backslashes or percent signs")
endif()
if(SCRIVETTE_EXEC MATCHES "^[-A-Za-z0-9_./+@,:]+$")
  set(SCRIVETTE_EXEC_ARGUMENT "${SCRIVETTE_EXEC}")
else()
  set(SCRIVETTE_EXEC_ARGUMENT "\"${SCRIVETTE_EXEC}\"")
endif()
configure_file("${SCRIVETTE_TEMPLATE}" "${SCRIVETTE_MADE}" @ONLY)
file(INSTALL DESTINATION "${DATADIR}/applications" TYPE FILE FILES "${SCRIVETTE_MADE}")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_desktop update-desktop-database)
  if(update_desktop)
    execute_process(COMMAND ${update_desktop} -q "${DATADIR}/applications")
  endif()
  find_program(update_icons gtk-update-icon-cache)
  if(update_icons AND EXISTS "${DATADIR}/icons/hicolor/index.theme")
    execute_process(COMMAND ${update_icons} -q -t -f "${DATADIR}/icons/hicolor")
  endif()
endif()
