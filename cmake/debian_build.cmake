# The Debian package's build (CANDORIX_DEB_PACKAGE, set by the deb preset),
# read before project(): the tools the package is made with, each checked
# here so that configuring fails with one clear message rather than cpack
# failing late or writing a package without Depends:, and the compiler and
# linker flags Debian builds with, from dpkg-buildflags (-g -O2, the
# hardening flags, the source path mapped to "."). Build type None adds
# nothing to them.
set(candorix_deb_missing "")
foreach(tool file dpkg-shlibdeps dpkg-buildflags objcopy readelf)
  string(MAKE_C_IDENTIFIER "CANDORIX_${tool}" tool_variable)
  string(TOUPPER "${tool_variable}" tool_variable)
  find_program(${tool_variable} ${tool})
  mark_as_advanced(${tool_variable})
  if(NOT ${tool_variable})
    list(APPEND candorix_deb_missing ${tool})
  endif()
endforeach()
if(candorix_deb_missing)
  list(JOIN candorix_deb_missing ", " missing_text)
  message(FATAL_ERROR "The Debian package's build needs ${missing_text}, not found on the PATH: "
    "cpack finds the package's dependencies with file and dpkg-shlibdeps, takes Debian's flags from "
    "dpkg-buildflags and splits the debug symbols with objcopy and readelf. On Debian: "
    "apt-get install file dpkg-dev binutils")
endif()

# Debian's default hardening plus immediate binding, unless the packager
# chose other options.
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(candorix_deb_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
else()
  set(candorix_deb_options "hardening=+all")
endif()
foreach(flags CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${candorix_deb_options}
                          ${CANDORIX_DPKG_BUILDFLAGS} --get ${flags}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    OUTPUT_VARIABLE candorix_deb_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE buildflags_result)
  if(NOT buildflags_result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${flags} failed (${buildflags_result})")
  endif()
endforeach()
set(CMAKE_C_FLAGS "${candorix_deb_CPPFLAGS} ${candorix_deb_CFLAGS}")
set(CMAKE_CXX_FLAGS "${candorix_deb_CPPFLAGS} ${candorix_deb_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS "${candorix_deb_LDFLAGS}")
endforeach()

# The time the package's files and archives carry: SOURCE_DATE_EPOCH when
# set, else the time of the commit being built, so that two builds of one
# commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CANDORIX_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_program(CANDORIX_GIT git)
  mark_as_advanced(CANDORIX_GIT)
  set(CANDORIX_SOURCE_DATE_EPOCH "")
  if(CANDORIX_GIT)
    execute_process(COMMAND ${CANDORIX_GIT} -C ${CMAKE_CURRENT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE CANDORIX_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(CANDORIX_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(NOT CANDORIX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The Debian package's build takes its time stamps from the commit, and this "
      "source tree has none that git can read: set SOURCE_DATE_EPOCH (seconds since 1970), for "
      "example to the release's date.")
  endif()
endif()
