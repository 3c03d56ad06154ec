# The Debian package, made by CPack from the installation:
#   cmake --preset package && cmake --build --preset package && cpack --preset deb
# Its library dependencies are computed by dpkg-shlibdeps; the packages
# loaded at run time (Qt's SVG icon engine, a Japanese font) are named
# here. Qt's Japanese translation is recommended: without it the window
# works and shows Qt's own buttons and menus in English.
# With SOURCE_DATE_EPOCH set (scripts/package-test.sh sets it to the last
# commit's time) two builds of one commit give the same bytes; the debug
# symbols go into scrivette-dbgsym.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivette)
set(CPACK_PACKAGE_VENDOR "Scrivette developers")
set(CPACK_PACKAGE_CONTACT "${SCRIVETTE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${SCRIVETTE_HOMEPAGE}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps Japanese mails as tidy Shift_JIS text files")
set(CPACK_PACKAGE_DESCRIPTION
    "Scrivette takes a mail pasted from a web-mail page, opened or dropped on
its window, converts its kanji coding to Shift_JIS, removes the web-mail
page's header and footer, the indentation and the trailing blanks, finds
the date line and proposes a file name from the sender and the date. Saving
never replaces an existing file. scrivette-cli analyses many saved mails at
once.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Not stripped at install: the debug package takes the symbols out.
set(CPACK_STRIP_FILES OFF)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SCRIVETTE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SCRIVETTE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
if(SCRIVETTE_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6svg6, fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RebuildPackages.cmake)
include(CPack)
