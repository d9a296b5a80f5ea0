# minizip for the Windows build, as Debian ships it: the source package
# minizip 1.1-8+deb12u1 (cmake/windows_minizip_pins.cmake), its archives
# checked by SHA-256, unpacked in the build tree with Debian's patches applied
# in the order of their series, and compiled with the cross compiler from the
# files of Debian's libminizip1 (ioapi.c, unzip.c, zip.c, mztools.c) into the
# static library candorix_minizip_windows, behind the target candorix_minizip
# that the platform layer links, with Debian's zlib for MinGW-w64
# (libz-mingw-w64-dev, linked statically). Its headers are reached as on
# Debian, both as <unzip.h> and as <minizip/unzip.h>.
#
# Configuring reaches no network: the archives are fetched beforehand into
# CANDORIX_MINIZIP_ARCHIVES by `cmake -P cmake/windows_minizip_fetch.cmake`
# (ci/windows.sh runs it).
include(${CMAKE_CURRENT_LIST_DIR}/windows_minizip_pins.cmake)
set(CANDORIX_MINIZIP_ARCHIVES ${PROJECT_SOURCE_DIR}/build/downloads CACHE PATH
  "Directory holding ${CANDORIX_MINIZIP_ORIG} and ${CANDORIX_MINIZIP_DEBIAN} (Debian's minizip source)")

foreach(part ORIG DEBIAN)
  set(archive ${CANDORIX_MINIZIP_ARCHIVES}/${CANDORIX_MINIZIP_${part}})
  if(NOT EXISTS ${archive})
    message(FATAL_ERROR "The Windows build compiles minizip from Debian's source package minizip "
      "${CANDORIX_MINIZIP_DEBIAN_VERSION}, and ${archive} is missing. Fetch the package's archives "
      "once with\n  cmake -P cmake/windows_minizip_fetch.cmake\n(from the Debian archive, checked by "
      "SHA-256), or put them in a directory given as -DCANDORIX_MINIZIP_ARCHIVES=<directory>.")
  endif()
  file(SHA256 ${archive} have)
  if(NOT have STREQUAL CANDORIX_MINIZIP_${part}_SHA256)
    message(FATAL_ERROR "${archive} has SHA-256 ${have}, not the ${CANDORIX_MINIZIP_${part}_SHA256} "
      "of Debian's minizip ${CANDORIX_MINIZIP_DEBIAN_VERSION}: remove it and fetch it again "
      "(cmake -P cmake/windows_minizip_fetch.cmake).")
  endif()
endforeach()

find_path(CANDORIX_MINGW_ZLIB_INCLUDE zlib.h)
find_library(CANDORIX_MINGW_ZLIB NAMES libz.a)
mark_as_advanced(CANDORIX_MINGW_ZLIB_INCLUDE CANDORIX_MINGW_ZLIB)
if(NOT CANDORIX_MINGW_ZLIB_INCLUDE OR NOT CANDORIX_MINGW_ZLIB)
  message(FATAL_ERROR "The Windows build links minizip with zlib for MinGW-w64, and zlib.h or libz.a "
    "is not under ${CMAKE_FIND_ROOT_PATH}. On Debian: apt-get install libz-mingw-w64-dev")
endif()

# Unpacked once per pair of archives (their checksums name the directory's
# stamp), then patched as dpkg-source does: each patch of debian/patches/series
# in turn, with -p1.
set(source_root ${PROJECT_BINARY_DIR}/minizip-${CANDORIX_MINIZIP_DEBIAN_VERSION})
set(stamp "${CANDORIX_MINIZIP_ORIG_SHA256} ${CANDORIX_MINIZIP_DEBIAN_SHA256}")
set(stamp_file ${source_root}/.candorix-unpacked)
if(EXISTS ${stamp_file})
  file(READ ${stamp_file} stamp_read)
endif()
if(NOT EXISTS ${stamp_file} OR NOT stamp_read STREQUAL stamp)
  find_program(CANDORIX_PATCH patch REQUIRED)
  mark_as_advanced(CANDORIX_PATCH)
  file(REMOVE_RECURSE ${source_root})
  file(ARCHIVE_EXTRACT INPUT ${CANDORIX_MINIZIP_ARCHIVES}/${CANDORIX_MINIZIP_ORIG} DESTINATION ${source_root})
  file(ARCHIVE_EXTRACT INPUT ${CANDORIX_MINIZIP_ARCHIVES}/${CANDORIX_MINIZIP_DEBIAN}
    DESTINATION ${source_root}/minizip)
  file(STRINGS ${source_root}/minizip/debian/patches/series series REGEX "^[^#]")
  foreach(patch_name IN LISTS series)
    string(STRIP "${patch_name}" patch_name)
    if(patch_name STREQUAL "")
      continue()
    endif()
    execute_process(COMMAND ${CANDORIX_PATCH} -p1 --batch --quiet --no-backup-if-mismatch
        -i ${source_root}/minizip/debian/patches/${patch_name}
      WORKING_DIRECTORY ${source_root}/minizip RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output
      ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
      file(REMOVE_RECURSE ${source_root})
      message(FATAL_ERROR "Debian's patch ${patch_name} does not apply to minizip:\n${patch_output}")
    endif()
  endforeach()
  file(WRITE ${stamp_file} "${stamp}")
endif()

add_library(candorix_minizip_windows STATIC
  ${source_root}/minizip/ioapi.c
  ${source_root}/minizip/unzip.c
  ${source_root}/minizip/zip.c
  ${source_root}/minizip/mztools.c)
target_include_directories(candorix_minizip_windows SYSTEM PUBLIC ${source_root} ${source_root}/minizip)
target_link_libraries(candorix_minizip_windows PUBLIC ${CANDORIX_MINGW_ZLIB})
# minizip's own C, compiled as Debian compiles it: the project's warnings and
# -Werror are for the project's code, not for this.
target_compile_options(candorix_minizip_windows PRIVATE -w)

# What the platform layer links, as on other systems (cmake/minizip.cmake).
if(NOT TARGET candorix_minizip)
  add_library(candorix_minizip INTERFACE)
endif()
target_link_libraries(candorix_minizip INTERFACE candorix_minizip_windows)
