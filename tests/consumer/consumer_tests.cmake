# One test per way of using the library, once against the static and once
# against the shared library. For each kind a fixture installs Candorix into
# a temporary prefix: this build tree's own install where it is of that kind
# (and not instrumented by sanitizers), else a separate build of the source.
# The consumers then convert examples/linea1200.ldt in memory and compare with
# the file the program writes.
find_package(PkgConfig QUIET)
set(consumer_script ${CMAKE_CURRENT_LIST_DIR}/consumer_test.cmake)
set(consumer_work ${CMAKE_CURRENT_BINARY_DIR}/consumer)

foreach(kind static shared)
  if(kind STREQUAL "shared")
    set(shared ON)
  else()
    set(shared OFF)
  endif()
  set(reuse OFF)
  if(NOT CANDORIX_SANITIZE AND (shared AND BUILD_SHARED_LIBS OR NOT shared AND NOT BUILD_SHARED_LIBS))
    set(reuse ON)
  endif()
  set(prefix ${consumer_work}/${kind}/prefix)
  set(common
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK=${consumer_work}/${kind} -DPREFIX=${prefix}
    -DSHARED=${shared} -DLIBDIR=${CMAKE_INSTALL_LIBDIR} -DSOVERSION=${PROJECT_VERSION_MAJOR}
    -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER} -DCC=${CMAKE_C_COMPILER}
    -DWERROR=${CANDORIX_WERROR} -DNM=${CMAKE_NM})

  add_test(NAME Consumer.${kind}.Install
    COMMAND ${CMAKE_COMMAND} ${common} -DSTEP=install -DREUSE=${reuse} -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -P ${consumer_script})
  set_tests_properties(Consumer.${kind}.Install PROPERTIES FIXTURES_SETUP candorix_${kind})

  set(ways find_package add_subdirectory)
  if(PKG_CONFIG_FOUND)
    list(APPEND ways pkg-config)
  else()
    message(STATUS "pkg-config not found: the pkg-config consumer tests are left out")
  endif()
  foreach(way IN LISTS ways)
    add_test(NAME Consumer.${kind}.${way}
      COMMAND ${CMAKE_COMMAND} ${common} -DSTEP=consume -DCONSUME=${way}
        -DPKG_CONFIG=${PKG_CONFIG_EXECUTABLE} -P ${consumer_script})
    # The same in a project in C alone.
    add_test(NAME Consumer.${kind}.c_only.${way}
      COMMAND ${CMAKE_COMMAND} ${common} -DSTEP=consume -DCONSUME=${way} -DC_ONLY=ON
        -DPKG_CONFIG=${PKG_CONFIG_EXECUTABLE} -P ${consumer_script})
    set_tests_properties(Consumer.${kind}.${way} Consumer.${kind}.c_only.${way}
      PROPERTIES FIXTURES_REQUIRED candorix_${kind})
  endforeach()
endforeach()

# Embedded with FetchContent in a project without a build type.
add_test(NAME Consumer.fetch_content
  COMMAND ${CMAKE_COMMAND} -DSTEP=fetch_content -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DWORK=${consumer_work} -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
    -DCC=${CMAKE_C_COMPILER} -DBUILT=$<TARGET_FILE:candorix_cli> -P ${consumer_script})

