# `cpack -G DEB` in the build tree: candorix_<version>-<revision>_<arch>.deb
# with everything `cmake --install` puts under the prefix, plus the Debian
# copyright file and changelog under /usr/share/doc/candorix/. The deb preset
# configures the build Debian wants (cmake/debian_build.cmake): shared
# library, dynamic program, installed under /usr, Debian's flags, and the
# debug symbols split into candorix-dbgsym_<version>-<revision>_<arch>.deb.
#
# Maintainer and Homepage are placeholders until a packager sets them: the
# person or team answerable for the package, and where it comes from.
set(candorix_placeholder_maintainer "Candorix packager <packager@candorix.example>")
set(CANDORIX_DEB_MAINTAINER "${candorix_placeholder_maintainer}" CACHE STRING
  "Maintainer field of the Debian package: \"Name <address>\" of whoever publishes it")
set(CANDORIX_DEB_HOMEPAGE "https://candorix.example/" CACHE STRING "Homepage field of the Debian package")
if(CANDORIX_DEB_PACKAGE AND CANDORIX_DEB_MAINTAINER STREQUAL candorix_placeholder_maintainer)
  message(NOTICE "The Debian package's Maintainer is the placeholder \"${CANDORIX_DEB_MAINTAINER}\": "
    "to publish it, set -DCANDORIX_DEB_MAINTAINER=\"Your Name <you@example.org>\" and CANDORIX_DEB_HOMEPAGE.")
endif()
set(CANDORIX_DEB_REVISION 1 CACHE STRING "Debian revision of the package")
set(CANDORIX_DEB_VERSION ${PROJECT_VERSION}-${CANDORIX_DEB_REVISION})

# The Debian-only documents, in their own component so that a plain
# `cmake --install` leaves them out.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
if(CANDORIX_GZIP)
  candorix_gzip(${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
  add_custom_target(candorix_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
                ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/candorix COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME candorix)
set(CPACK_PACKAGE_VENDOR "The Candorix developers")
set(CPACK_PACKAGE_CONTACT "${CANDORIX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert luminaire photometry between EULUMDAT and IESNA LM-63")
set(CPACK_PACKAGE_DESCRIPTION "\
Candorix converts luminaire photometry files exactly and fast: EULUMDAT
files (.ldt) into IESNA LM-63 files (.ies) of the 1995, 2002 or 2019
edition, one per lamp set; LM-63 files of any edition into EULUMDAT; and
each EULUMDAT and LM-63 member of a GLDF container (.gldf), read with
minizip. The package holds the candorix program, its manual page, and the
conversion library with its C++ and C headers, CMake package and
pkg-config file.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CANDORIX_DEB_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CANDORIX_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(BUILD_SHARED_LIBS)
  # The shared library's directory is indexed by dpkg's ldconfig trigger.
  # (CPack also writes postinst and postrm scripts that call ldconfig
  # themselves: redundant with the trigger, and harmless.)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
endif()
# Directories made while packing get the same bits whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
if(CANDORIX_DEB_PACKAGE)
  # The debug information goes into candorix-dbgsym_<version>_<arch>.deb
  # and the files are stripped (cmake/debian_dbgsym.cmake): CPack's own
  # debug-symbol package lists build paths in its md5sums.
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_CANDORIX_OBJCOPY ${CANDORIX_OBJCOPY})
  set(CPACK_CANDORIX_READELF ${CANDORIX_READELF})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_dbgsym.cmake)
  # cpack stamps the packages with SOURCE_DATE_EPOCH: the commit's time
  # unless the environment gives one when cpack runs.
  file(WRITE ${PROJECT_BINARY_DIR}/debian/cpack_time.cmake
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${CANDORIX_SOURCE_DATE_EPOCH})\nendif()\n")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/cpack_time.cmake)
else()
  set(CPACK_STRIP_FILES ON)
endif()
# Every component of the normal install, then the Debian documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};candorix;ALL;/"
  "${PROJECT_BINARY_DIR};candorix;debian;/")
set(CPACK_GENERATOR DEB)
# `make package_source`: the tracked sources only.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/")
include(CPack)
