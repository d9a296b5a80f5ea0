# The seams the build keeps between the core and the platform layer, checked
# on the objects and the include path the build uses:
# - no platform header can be included by a core source (a probe including
#   each one fails with the core's include path, while one including a core
#   header compiles);
# - the core's objects call nothing outside a few memory and string
#   functions of the C library and the C++ runtime: no system call, clock,
#   environment, locale, thread or stream.
# cmake -DCXX=... -DINCLUDES=a|b -DPLATFORM_DIR=... -DNM=... -DOBJECTS=a|b -DFMT=ON|OFF -DWORK=...
#   -P core_seams.cmake
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" objects "${OBJECTS}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS includes)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(probe header expect_ok)
  file(WRITE ${WORK}/probe.cc "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} ${flags} ${WORK}/probe.cc
    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expect_ok AND NOT status EQUAL 0)
    message(FATAL_ERROR "a core source can't include ${header}:\n${errors}")
  elseif(NOT expect_ok AND (status EQUAL 0 OR NOT errors MATCHES "${header}"))
    message(FATAL_ERROR "a core source can include the platform header ${header}")
  endif()
endfunction()

probe(output_path.h TRUE)
file(GLOB platform_headers RELATIVE ${PLATFORM_DIR} ${PLATFORM_DIR}/*.h)
if(NOT platform_headers)
  message(FATAL_ERROR "no header in ${PLATFORM_DIR}")
endif()
foreach(header IN LISTS platform_headers)
  probe(${header} FALSE)
endforeach()

execute_process(COMMAND ${NM} -u ${objects} RESULT_VARIABLE status OUTPUT_VARIABLE symbols)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -u failed on the core's objects")
endif()
string(REGEX MATCHALL "U [^\n]+" undefined "${symbols}")
list(TRANSFORM undefined REPLACE "^U " "")
list(REMOVE_DUPLICATES undefined)
# The C++ runtime's own (exceptions, unwinding), the sanitizers' and
# libgcc's arithmetic helpers, and the memory, string and mathematical
# functions, which touch nothing but their arguments.
set(allowed_c "^(memchr|memcmp|memcpy|memmove|memset|strlen|__(memcpy|memmove|memset)_chk|(copysign|floor|ceil|fabs|trunc|l?l?round|nearbyint|l?l?rint|frexp|ldexp|fma|fmod|sqrt|pow|exp2?|log2?|log10|modf|nextafter)[fl]?|__stack_chk_fail|_GLOBAL_OFFSET_TABLE_|__gxx_personality_v0|__cxa_[a-z_]+|_Unwind_[A-Za-z]+|__(asan|ubsan|sanitizer|lsan)_[A-Za-z0-9_]+|__[a-z]+[a-z0-9]+[dst]i[0-9])$")
# What in the C++ library reaches the system, by its mangled names: file
# streams, the standard streams, clocks, threads and locks, file systems,
# random devices, locales.
set(denied_cxx "St13basic_filebuf|basic_[io]?fstream|St8ios_base|St4cout|St4cerr|St3cin|St4clog|St6chrono|St6thread|this_thread|St5mutex|condition_variable|St10filesystem|St13random_device|St6locale")
# {fmt}, header-only in the fallback conversions (FMT=ON), names snprintf and
# std::locale for formats the core never asks for.
if(FMT)
  string(REPLACE "|strlen|" "|strlen|snprintf|" allowed_c "${allowed_c}")
  string(REPLACE "|St6locale" "" denied_cxx "${denied_cxx}")
endif()
set(refused "")
foreach(symbol IN LISTS undefined)
  if(symbol MATCHES "^_Z")
    if(symbol MATCHES "${denied_cxx}")
      list(APPEND refused ${symbol})
    endif()
  elseif(NOT symbol MATCHES "${allowed_c}")
    list(APPEND refused ${symbol})
  endif()
endforeach()
if(refused)
  list(JOIN refused "\n  " shown)
  message(FATAL_ERROR "the core's objects call what reaches the system:\n  ${shown}")
endif()
list(LENGTH undefined count)
list(LENGTH platform_headers headers)
message(STATUS "core: ${headers} platform headers out of reach; ${count} outside symbols, none a system call")
