# The manual page, its header carrying the project's version. Installed
# compressed (as Debian and most systems keep them) when gzip is at hand.
configure_file(${PROJECT_SOURCE_DIR}/docs/candorix.1.in ${PROJECT_BINARY_DIR}/docs/candorix.1 @ONLY)
set(CANDORIX_MAN_PAGE ${PROJECT_BINARY_DIR}/docs/candorix.1)

find_program(CANDORIX_GZIP gzip)
mark_as_advanced(CANDORIX_GZIP)
# candorix_gzip(output input): output is input compressed at the highest
# level, without a name or time stamp, so the bytes are reproducible.
function(candorix_gzip output input)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CANDORIX_GZIP} -9nc ${input} > ${output}
    DEPENDS ${input} VERBATIM)
endfunction()

if(CANDORIX_GZIP)
  candorix_gzip(${CANDORIX_MAN_PAGE}.gz ${CANDORIX_MAN_PAGE})
  add_custom_target(candorix_man_page ALL DEPENDS ${CANDORIX_MAN_PAGE}.gz)
  set(CANDORIX_INSTALLED_MAN_PAGE ${CANDORIX_MAN_PAGE}.gz)
else()
  set(CANDORIX_INSTALLED_MAN_PAGE ${CANDORIX_MAN_PAGE})
endif()
