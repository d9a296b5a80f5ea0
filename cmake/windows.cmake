# The Windows build (cmake --preset windows, with cmake/mingw-w64-x86_64.cmake),
# when cross compiling: a Wine prefix in the build tree that runs the tests
# (cmake/wine_run.sh), made once at configure time.

if(CMAKE_CROSSCOMPILING AND CANDORIX_WINE)
  # A prefix of our own: nothing is read from or left in the user's ~/.wine,
  # no display is needed, and it works as root.
  set(CANDORIX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
  find_program(CANDORIX_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine
               NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
      ${CANDORIX_WINE} ${CANDORIX_WINESERVER} ${CANDORIX_WINEPREFIX})
  if(NOT EXISTS ${CANDORIX_WINEPREFIX}/system.reg)
    message(STATUS "Creating the Wine prefix ${CANDORIX_WINEPREFIX}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CANDORIX_WINEPREFIX}
                            WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=d
                            ${CANDORIX_WINE} wineboot -i
                    RESULT_VARIABLE wineboot_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT wineboot_result EQUAL 0)
      message(WARNING "wineboot -i failed (${wineboot_result}): the tests may not run")
    endif()
  endif()
  # The test lists are read when ctest runs, not at build time: building
  # needs no Wine. Every test runs while the suite's one server is held
  # (cmake/wine_tests.cmake).
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
  set(CANDORIX_WINE_TEST_PROPERTIES PROPERTIES FIXTURES_REQUIRED wine)
endif()
