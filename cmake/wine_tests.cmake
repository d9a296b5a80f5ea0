# The Windows test suite's Wine server (included by tests/CMakeLists.txt in
# the cross build): a fixture starts one server for the prefix before the
# first test and stops it after the last, and a last test checks that no
# Wine process of the prefix is left 60 s later at most. Every test requires
# the fixture: those discovered from GoogleTest through
# CANDORIX_WINE_TEST_PROPERTIES, the others here.
set(wine_server sh ${PROJECT_SOURCE_DIR}/cmake/wine_server.sh)
set(wine_arguments ${CANDORIX_WINE} ${CANDORIX_WINESERVER} ${CANDORIX_WINEPREFIX})
add_test(NAME Wine.StartServer COMMAND ${wine_server} start ${wine_arguments})
add_test(NAME Wine.StopServer COMMAND ${wine_server} stop ${wine_arguments})
add_test(NAME Wine.NothingLeft COMMAND ${wine_server} check ${wine_arguments} 60)
set_tests_properties(Wine.StartServer PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(Wine.StopServer Wine.NothingLeft PROPERTIES FIXTURES_CLEANUP wine)
set_tests_properties(Wine.NothingLeft PROPERTIES DEPENDS Wine.StopServer)

get_property(wine_tests DIRECTORY PROPERTY TESTS)
list(REMOVE_ITEM wine_tests Wine.StartServer Wine.StopServer Wine.NothingLeft)
if(wine_tests)
  set_tests_properties(${wine_tests} PROPERTIES FIXTURES_REQUIRED wine)
endif()
