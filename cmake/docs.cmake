# The `docs` target: the API reference of the public headers, HTML by
# Doxygen under build/docs/api/html, failing on any Doxygen warning (an
# undocumented declaration, parameter or return value).
find_program(CANDORIX_DOXYGEN doxygen)
mark_as_advanced(CANDORIX_DOXYGEN)
if(CANDORIX_DOXYGEN)
  set(CANDORIX_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs/api)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)
  file(GLOB candorix_public_headers ${PROJECT_SOURCE_DIR}/include/candorix/*.h)
  add_custom_command(
    OUTPUT ${CANDORIX_DOCS_OUTPUT}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CANDORIX_DOCS_OUTPUT}
    COMMAND ${CANDORIX_DOXYGEN} ${PROJECT_BINARY_DIR}/docs/Doxyfile
    DEPENDS ${PROJECT_BINARY_DIR}/docs/Doxyfile ${candorix_public_headers}
      ${CANDORIX_GENERATED_INCLUDE}/candorix/version.h ${PROJECT_SOURCE_DIR}/docs/library.md
    COMMENT "API reference: ${CANDORIX_DOCS_OUTPUT}/html/index.html"
    VERBATIM)
  add_custom_target(docs DEPENDS ${CANDORIX_DOCS_OUTPUT}/html/index.html)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "The API reference needs doxygen (Debian: apt-get install doxygen)."
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
