# Runs while installing: symbolic links on the PATH to the programs, and the
# desktop entry whose Exec holds the launcher's absolute path.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(staged "$ENV{DESTDIR}${prefix}")

# A relative link keeps the installation movable; the program resolves its
# own file, so the settings stay beside the real one.
foreach(program scrivette scrivette-cli)
  if(EXISTS "${staged}/${SCRIVETTE_APP_DIR}/${program}")
    set(link "${staged}/bin/${program}")
    message(STATUS "Installing: ${link}")
    file(MAKE_DIRECTORY "${staged}/bin")
    file(REMOVE "${link}")
    file(CREATE_LINK "../${SCRIVETTE_APP_DIR}/${program}" "${link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
  endif()
endforeach()

# Exec quoting of desktop entries: the path in double quotes with ", `, $ and
# \ escaped by a backslash, "%" doubled, then every backslash doubled again
# for the string value.
set(exec "${prefix}/bin/scrivette")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
set(SCRIVETTE_EXEC "\"${exec}\"")

set(entry "${staged}/share/applications/scrivette.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${SCRIVETTE_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
