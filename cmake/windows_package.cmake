# What a Windows user gets: `cpack -G ZIP` in the Windows build tree makes
# candorix-<version>-win64.zip holding candorix.exe, README.md and LICENSE in
# one folder (`cmake --install` puts the same files at the prefix).
install(TARGETS candorix_cli RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME candorix)
set(CPACK_PACKAGE_VENDOR "The Candorix developers")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
