# Installs the build tree into a fresh prefix and checks what a user gets:
# the program under bin/, the manual page under share/man/man1/, and an
# installed program that runs.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DBUILT=<built candorix> -DMAN_PAGE=<generated page> -DVERSION=...
#         [-DGZIP=<gzip>: the page is installed compressed] -P install_test.cmake
foreach(variable BUILD_DIR PREFIX BUILT MAN_PAGE VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "install_test.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

set(program "${PREFIX}/bin/candorix")
set(manual "${PREFIX}/share/man/man1/candorix.1")
if(GZIP)
  string(APPEND manual ".gz")
endif()
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  message(FATAL_ERROR "not installed: ${program}\n${log}")
endif()
if(NOT EXISTS "${manual}" OR IS_DIRECTORY "${manual}")
  message(FATAL_ERROR "not installed: ${manual}\n${log}")
endif()
file(READ "${MAN_PAGE}" expected_manual)
if(GZIP)
  execute_process(COMMAND "${GZIP}" -dc "${manual}" OUTPUT_VARIABLE installed_manual RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${manual} is not a gzip file")
  endif()
else()
  file(READ "${manual}" installed_manual)
endif()
if(NOT installed_manual MATCHES "\n\\.TH CANDORIX 1 [^\n]* \"candorix ${VERSION}\" ")
  message(FATAL_ERROR "${manual}: no header naming version ${VERSION}")
endif()
if(NOT installed_manual STREQUAL expected_manual)
  message(FATAL_ERROR "${manual} differs from ${MAN_PAGE}")
endif()

# The installed program shows the same usage text as the one built.
execute_process(COMMAND "${BUILT}" "-?" RESULT_VARIABLE built_status
  OUTPUT_VARIABLE built_out ERROR_VARIABLE built_err)
execute_process(COMMAND "${program}" "-?" RESULT_VARIABLE status
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "" OR NOT err STREQUAL built_err
   OR NOT err MATCHES "^CANDORIX - Photometric Data File Conversion Utility\n")
  message(FATAL_ERROR "${program} -? gave status ${status}, stdout '${out}', stderr:\n${err}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
