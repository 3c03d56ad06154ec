# The package's addresses and maintainer, set here once: the Debian control
# fields, the metainfo's URLs, the copyright file and the manual pages take
# them from these variables. A distributor may override them at configure
# time (-DSCRIVETTE_HOMEPAGE=...).
set(SCRIVETTE_HOMEPAGE "https://scrivette.example.org/"
    CACHE STRING "The project's home page")
set(SCRIVETTE_BUG_URL "https://scrivette.example.org/bugs"
    CACHE STRING "Where bugs are reported")
set(SCRIVETTE_MAINTAINER "Scrivette developers <scrivette@example.org>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")

# The releases, newest first, from NEWS.md: SCRIVETTE_RELEASES holds
# VERSION|DATE items; SCRIVETTE_RELEASE_<n>_CHANGES the change lines of the
# n-th (from 0), one item each, with SCRIVETTE_SEMICOLON for ";". The
# first release must be the project's version, and the date of that
# release is SCRIVETTE_RELEASE_DATE.
# A semicolon in a line is kept as SCRIVETTE_SEMICOLON (a control
# character), since a CMake list would split there.
string(ASCII 31 SCRIVETTE_SEMICOLON)
file(READ ${PROJECT_SOURCE_DIR}/NEWS.md news)
string(REPLACE ";" "${SCRIVETTE_SEMICOLON}" news "${news}")
string(REPLACE "\n" ";" news_lines "${news}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md)
set(SCRIVETTE_RELEASES)
set(release -1)
set(change "")
macro(scrivette_end_change)
  if(NOT change STREQUAL "" AND release GREATER -1)
    list(APPEND SCRIVETTE_RELEASE_${release}_CHANGES "${change}")
  endif()
  set(change "")
endmacro()
foreach(line IN LISTS news_lines)
  if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    scrivette_end_change()
    math(EXPR release "${release} + 1")
    list(APPEND SCRIVETTE_RELEASES "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
    set(SCRIVETTE_RELEASE_${release}_CHANGES)
  elseif(line MATCHES "^- (.*)$")
    scrivette_end_change()
    set(change "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(.*)$" AND NOT change STREQUAL "")
    string(APPEND change " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^##")
    message(FATAL_ERROR "NEWS.md: a release heading is \"## VERSION (YYYY-MM-DD)\", not \"${line}\"")
  endif()
endforeach()
scrivette_end_change()
if(NOT SCRIVETTE_RELEASES)
  message(FATAL_ERROR "NEWS.md names no release")
endif()
list(GET SCRIVETTE_RELEASES 0 newest)
string(REPLACE "|" ";" newest "${newest}")
list(GET newest 0 newest_version)
list(GET newest 1 SCRIVETTE_RELEASE_DATE)
if(NOT newest_version VERSION_EQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS.md's newest release is ${newest_version}, the project's version "
                      "${PROJECT_VERSION}: add a heading \"## ${PROJECT_VERSION} (date)\"")
endif()
