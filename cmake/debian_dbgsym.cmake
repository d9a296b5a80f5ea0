# Run by cpack once the files are installed in its staging directory and
# before it packs them (CPACK_PRE_BUILD_SCRIPTS, the deb preset only): the
# directories' modes fixed, then, as Debian's dh_strip does, the debug information of every ELF file goes into
# /usr/lib/debug/.build-id/xx/yyyy.debug of the package
# candorix-dbgsym_<version>_<arch>.deb beside the main one, and the file
# itself is stripped, keeping a link to its symbols. Every file of that
# package carries SOURCE_DATE_EPOCH as its time, so that two builds give the
# same bytes.
set(staging "${CPACK_TEMPORARY_DIRECTORY}")
set(dbgsym_root "${CPACK_TOPLEVEL_DIRECTORY}/dbgsym")
file(REMOVE_RECURSE "${dbgsym_root}")

# cpack makes the staging directories with the umask of the shell it runs
# in: the package's directories get 0755 whatever that is.
execute_process(COMMAND find "${staging}" -type d -exec chmod 0755 {} + COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${staging}/*")
list(SORT staged)
set(build_ids "")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND ${CPACK_CANDORIX_READELF} -n "${path}"
    OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${path} has no build ID to name its debug symbols by")
  endif()
  list(APPEND build_ids "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
  set(debug_dir "${dbgsym_root}/usr/lib/debug/.build-id/${CMAKE_MATCH_1}")
  set(debug_file "${debug_dir}/${CMAKE_MATCH_2}.debug")
  file(MAKE_DIRECTORY "${debug_dir}")
  execute_process(COMMAND ${CPACK_CANDORIX_OBJCOPY} --only-keep-debug --compress-debug-sections "${path}" "${debug_file}"
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  set(strip_options --remove-section=.comment --remove-section=.note)
  if(path MATCHES "\\.so(\\.[0-9]+)*$")
    list(APPEND strip_options --strip-unneeded)
  else()
    list(APPEND strip_options --strip-all)
  endif()
  execute_process(COMMAND ${CPACK_CANDORIX_OBJCOPY} ${strip_options} "--add-gnu-debuglink=${debug_file}" "${path}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT build_ids)
  message(FATAL_ERROR "No ELF file in ${staging}: nothing for the debug-symbol package")
endif()

# The package's documentation directory is the main package's, as Debian's
# dbgsym packages have it.
file(MAKE_DIRECTORY "${dbgsym_root}/usr/share/doc")
file(CREATE_LINK candorix "${dbgsym_root}/usr/share/doc/candorix-dbgsym" SYMBOLIC)

file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${dbgsym_root}" "${dbgsym_root}/usr/lib/*")
list(SORT debug_files)
set(md5sums "")
set(size 0)
foreach(f IN LISTS debug_files)
  file(MD5 "${dbgsym_root}/${f}" sum)
  string(APPEND md5sums "${sum}  ${f}\n")
  file(SIZE "${dbgsym_root}/${f}" bytes)
  math(EXPR size "${size} + (${bytes} + 1023) / 1024")
endforeach()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(JOIN build_ids " " build_ids_text)
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(MAKE_DIRECTORY "${dbgsym_root}/DEBIAN")
file(WRITE "${dbgsym_root}/DEBIAN/control" "\
Package: candorix-dbgsym
Source: candorix
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${size}
Depends: candorix (= ${version})
Section: debug
Priority: optional
Description: debug symbols for candorix
Build-Ids: ${build_ids_text}
")
file(WRITE "${dbgsym_root}/DEBIAN/md5sums" "${md5sums}")

# The same modes and times whatever the umask and the clock.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
execute_process(COMMAND find "${dbgsym_root}" -type d -exec chmod 0755 {} + COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${dbgsym_root}" -type f -exec chmod 0644 {} + COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find "${dbgsym_root}" -exec touch --no-dereference -d "@${epoch}" {} +
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
    dpkg-deb --root-owner-group -Zxz --build "${dbgsym_root}"
    "${CPACK_PACKAGE_DIRECTORY}/candorix-dbgsym_${version}_${arch}.deb"
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Package ${CPACK_PACKAGE_DIRECTORY}/candorix-dbgsym_${version}_${arch}.deb (debug symbols)")
