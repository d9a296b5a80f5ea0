# `cpack -G DEB` in the build tree: candorix_<version>-<revision>_<arch>.deb
# with everything `cmake --install` puts under the prefix, plus the Debian
# copyright file and changelog under /usr/share/doc/candorix/. The deb preset
# configures the build Debian wants: shared library, dynamic program,
# installed under /usr, hardened.
set(CANDORIX_DEB_MAINTAINER "The Candorix developers <maintainers@users.noreply.c-seed-58145216.example>"
  CACHE STRING "Maintainer field of the Debian package")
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert EULUMDAT photometry into IESNA LM-63-1995 files")
set(CPACK_PACKAGE_DESCRIPTION "\
Candorix reads a luminaire photometry file in the EULUMDAT format (.ldt) and
writes the same photometry as IESNA LM-63-1995 files (.ies), one per lamp
set, exactly and fast. The package holds the candorix program, its manual
page, and the conversion library with its C++ and C headers, CMake package
and pkg-config file.")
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
set(CPACK_STRIP_FILES ON)
# Every component of the normal install, then the Debian documents.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};candorix;ALL;/"
  "${PROJECT_BINARY_DIR};candorix;debian;/")
set(CPACK_GENERATOR DEB)
# `make package_source`: the tracked sources only.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build/")
include(CPack)
