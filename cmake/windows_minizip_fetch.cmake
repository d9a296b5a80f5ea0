# Downloads the two archives of Debian's minizip source package that the
# Windows build compiles (cmake/windows_minizip_pins.cmake) and keeps them
# only if their SHA-256 is the pinned one:
#
#   cmake -P cmake/windows_minizip_fetch.cmake [-DDIR=<directory>]
#
# run before `cmake --preset windows`, which itself reaches no network. DIR
# is build/downloads/ of the source tree unless given; an archive already
# there with the right checksum is kept. DEBIAN_MIRROR, when set in the
# environment, replaces http://deb.debian.org/debian.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/windows_minizip_pins.cmake)
if(NOT DEFINED DIR)
  get_filename_component(DIR ${CMAKE_CURRENT_LIST_DIR}/../build/downloads ABSOLUTE)
endif()
set(pool ${CANDORIX_MINIZIP_POOL})
if(DEFINED ENV{DEBIAN_MIRROR})
  set(pool $ENV{DEBIAN_MIRROR}/pool/main/m/minizip)
endif()
file(MAKE_DIRECTORY ${DIR})
foreach(part ORIG DEBIAN)
  set(name ${CANDORIX_MINIZIP_${part}})
  set(sha256 ${CANDORIX_MINIZIP_${part}_SHA256})
  if(EXISTS ${DIR}/${name})
    file(SHA256 ${DIR}/${name} have)
    if(have STREQUAL sha256)
      message(STATUS "${DIR}/${name}: present, SHA-256 ${sha256}")
      continue()
    endif()
    file(REMOVE ${DIR}/${name})
  endif()
  # Downloaded beside its final name and renamed once checked, so that an
  # interrupted or altered download never stands under that name.
  # Tried three times, five seconds apart, against a network's brief failures.
  foreach(attempt 1 2 3)
    file(DOWNLOAD ${pool}/${name} ${DIR}/${name}.part STATUS status INACTIVITY_TIMEOUT 60 TIMEOUT 300)
    list(GET status 0 code)
    if(code EQUAL 0 OR attempt EQUAL 3)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 5)
  endforeach()
  if(NOT code EQUAL 0)
    file(REMOVE ${DIR}/${name}.part)
    list(GET status 1 reason)
    message(FATAL_ERROR "Could not download ${pool}/${name}: ${reason}")
  endif()
  file(SHA256 ${DIR}/${name}.part have)
  if(NOT have STREQUAL sha256)
    file(REMOVE ${DIR}/${name}.part)
    message(FATAL_ERROR "${pool}/${name} has SHA-256 ${have}, not the ${sha256} of Debian's minizip "
      "${CANDORIX_MINIZIP_DEBIAN_VERSION}: not kept.")
  endif()
  file(RENAME ${DIR}/${name}.part ${DIR}/${name})
  message(STATUS "${DIR}/${name}: downloaded, SHA-256 ${sha256}")
endforeach()
