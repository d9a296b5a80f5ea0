# The zip reader the platform layer reads containers (GLDF) with: minizip,
# zlib's contrib, which Debian ships with a static library as well, so that
# the static program and the MinGW build read containers too. The target
# candorix_minizip carries its include path and its libraries by name
# (-lminizip -lz), which a static link takes from the .a files and any other
# from the shared ones.
if(WIN32)
  # A static library of its own, compiled from Debian's source.
  include(${CMAKE_CURRENT_LIST_DIR}/minizip_windows.cmake)
else()
  add_library(candorix_minizip INTERFACE)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(MINIZIP QUIET minizip)
  endif()
  if(MINIZIP_FOUND)
    target_include_directories(candorix_minizip SYSTEM INTERFACE ${MINIZIP_INCLUDE_DIRS})
    target_link_directories(candorix_minizip INTERFACE ${MINIZIP_STATIC_LIBRARY_DIRS})
    # The static list names zlib, which minizip needs, for a static link.
    target_link_libraries(candorix_minizip INTERFACE ${MINIZIP_STATIC_LIBRARIES})
  else()
    # Without pkg-config: the header and the library where the system keeps them.
    find_path(CANDORIX_MINIZIP_INCLUDE unzip.h PATH_SUFFIXES minizip)
    find_library(CANDORIX_MINIZIP_LIBRARY minizip)
    if(NOT CANDORIX_MINIZIP_INCLUDE OR NOT CANDORIX_MINIZIP_LIBRARY)
      message(FATAL_ERROR "minizip is needed to read GLDF containers: "
        "apt-get install libminizip-dev (or set CANDORIX_MINIZIP_INCLUDE and CANDORIX_MINIZIP_LIBRARY)")
    endif()
    target_include_directories(candorix_minizip SYSTEM INTERFACE ${CANDORIX_MINIZIP_INCLUDE})
    target_link_libraries(candorix_minizip INTERFACE minizip z)
  endif()
endif()
