# The Windows build (cmake --preset windows, with cmake/mingw-w64-x86_64.cmake):
# the programs' Unicode entry point and long-path manifest, and, when cross
# compiling, a Wine prefix in the build tree that runs the tests.

# The embedded manifest: long paths, UTF-8 as the process code page.
set(CANDORIX_WINDOWS_RESOURCE ${PROJECT_SOURCE_DIR}/app/candorix_windows.rc)

if(CMAKE_CROSSCOMPILING AND CANDORIX_WINE)
  # A prefix of our own: nothing is read from or left in the user's ~/.wine,
  # no display is needed, and it works as root.
  set(CANDORIX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEPREFIX=${CANDORIX_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=d ${CANDORIX_WINE})
  if(NOT EXISTS ${CANDORIX_WINEPREFIX}/system.reg)
    message(STATUS "Creating the Wine prefix ${CANDORIX_WINEPREFIX}")
    execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i
                    RESULT_VARIABLE wineboot_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT wineboot_result EQUAL 0)
      message(WARNING "wineboot -i failed (${wineboot_result}): the tests may not run")
    endif()
  endif()
  # The test lists are read when ctest runs, not at build time, so that a
  # parallel build does not start a Wine process per test program.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
