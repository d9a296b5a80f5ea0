# The declarations that follow the record's list of values
# (include/candorix/record_fields.def) and are checked in, since the Python
# package and the npm package take them from the source tree:
# python/src/candorix/_fields.py and the marked region of
# web/module/candorix.d.ts. `cmake --build <build> --target record_fields`
# writes them anew from the list; the test RecordFields.GeneratedFilesAreCurrent
# (tests/CMakeLists.txt) fails while they differ from it.
# The list is read through the C compiler's preprocessor, with GCC's and
# clang's options.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  set(CANDORIX_RECORD_FIELDS_COMMAND ${Python3_EXECUTABLE}
    ${PROJECT_SOURCE_DIR}/cmake/generate_record_fields.py --cc ${CMAKE_C_COMPILER})
  add_custom_target(record_fields
    COMMAND ${CANDORIX_RECORD_FIELDS_COMMAND} --write
    COMMENT "Writing the declarations of record_fields.def's values"
    VERBATIM)
endif()
