# What `cmake --install` puts under the prefix: the program and its manual
# page; the library with its public headers; the CMake package
# (find_package(Candorix)) and candorix.pc (pkg-config).
include(CMakePackageConfigHelpers)

set(CANDORIX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Candorix)
set(CANDORIX_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

target_sources(candorix_core PUBLIC FILE_SET HEADERS
  BASE_DIRS ${PROJECT_SOURCE_DIR}/include ${CANDORIX_GENERATED_INCLUDE}
  FILES
    ${PROJECT_SOURCE_DIR}/include/candorix/candorix.h
    ${PROJECT_SOURCE_DIR}/include/candorix/export.h
    ${PROJECT_SOURCE_DIR}/include/candorix/gldf.h
    ${PROJECT_SOURCE_DIR}/include/candorix/luminaire_data.h
    ${PROJECT_SOURCE_DIR}/include/candorix/lm63.h
    ${PROJECT_SOURCE_DIR}/include/candorix/output_options.h
    ${PROJECT_SOURCE_DIR}/include/candorix/output_path.h
    ${PROJECT_SOURCE_DIR}/include/candorix/read_result.h
    ${PROJECT_SOURCE_DIR}/include/candorix/record_fields.def
    ${CANDORIX_GENERATED_INCLUDE}/candorix/version.h)

if(CANDORIX_PROGRAM)
  install(TARGETS candorix_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CANDORIX_INSTALLED_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The zip library travels with the static library's users as a target of
# the package (its libraries by name: -lminizip -lz).
install(TARGETS candorix_core candorix_minizip EXPORT CandorixTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT CandorixTargets NAMESPACE Candorix:: DESTINATION ${CANDORIX_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/CandorixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/CandorixConfig.cmake INSTALL_DESTINATION ${CANDORIX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CandorixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CandorixConfig.cmake ${PROJECT_BINARY_DIR}/CandorixConfigVersion.cmake
  DESTINATION ${CANDORIX_CMAKE_DIR})

# candorix.pc names the prefix the files are installed under, which
# `cmake --install --prefix` may change: its last step is written at install
# time.
set(CANDORIX_PC_PREFIX "@CANDORIX_PC_PREFIX@")
if(BUILD_SHARED_LIBS)
  set(CANDORIX_PC_CFLAGS " -DCANDORIX_SHARED")
  set(CANDORIX_PC_LIBS_PRIVATE "")
else()
  # A static library leaves the C++ runtime and the zip library the
  # platform layer reads containers with to the program that links it:
  # `pkg-config --static --libs` names them.
  set(CANDORIX_PC_CFLAGS "")
  list(TRANSFORM CANDORIX_CXX_RUNTIME PREPEND -l OUTPUT_VARIABLE runtime_flags)
  list(PREPEND runtime_flags -lminizip -lz)
  list(JOIN runtime_flags " " runtime_flags)
  set(CANDORIX_PC_LIBS_PRIVATE "Libs.private: ${runtime_flags}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/candorix.pc.in ${PROJECT_BINARY_DIR}/candorix.pc.in @ONLY)
install(CODE "
  set(CANDORIX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${PROJECT_BINARY_DIR}/candorix.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/candorix.pc\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/candorix.pc DESTINATION ${CANDORIX_PKGCONFIG_DIR})
