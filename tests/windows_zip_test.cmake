# Makes the release zip with cpack and checks what a Windows user unpacks:
# exactly candorix.exe, README.md and (when the source has one) LICENSE in
# one folder, and a program that shows its usage text.
#   cmake -DBUILD_DIR=... -DWORK=... -DSOURCE_DIR=... -DZIP_NAME=... [-DEMULATOR=a|b|c] -P windows_zip_test.cmake
foreach(variable BUILD_DIR WORK SOURCE_DIR ZIP_NAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "windows_zip_test.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "|" ";" emulator "${EMULATOR}")

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked")
execute_process(
  COMMAND cpack -G ZIP -B "${WORK}" --config "${BUILD_DIR}/CPackConfig.cmake"
  WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/${ZIP_NAME}.zip")
  message(FATAL_ERROR "cpack -G ZIP failed (${status}):\n${log}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/${ZIP_NAME}.zip"
  WORKING_DIRECTORY "${WORK}/unpacked" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP_NAME}.zip")
endif()

file(GLOB_RECURSE unpacked RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
list(SORT unpacked)
set(expected "${ZIP_NAME}/README.md" "${ZIP_NAME}/candorix.exe")
if(EXISTS "${SOURCE_DIR}/LICENSE")
  list(APPEND expected "${ZIP_NAME}/LICENSE")
endif()
list(SORT expected)
if(NOT unpacked STREQUAL expected)
  message(FATAL_ERROR "${ZIP_NAME}.zip holds [${unpacked}], not [${expected}]")
endif()
file(READ "${SOURCE_DIR}/README.md" source_readme)
file(READ "${WORK}/unpacked/${ZIP_NAME}/README.md" zipped_readme)
if(NOT zipped_readme STREQUAL source_readme)
  message(FATAL_ERROR "README.md in the zip differs from the source's")
endif()

execute_process(COMMAND ${emulator} "${WORK}/unpacked/${ZIP_NAME}/candorix.exe" "-?"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "0" OR NOT out STREQUAL ""
   OR NOT err MATCHES "^CANDORIX - Photometric Data File Conversion Utility\n")
  message(FATAL_ERROR "candorix.exe -? gave status ${status}, stdout '${out}', stderr:\n${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
