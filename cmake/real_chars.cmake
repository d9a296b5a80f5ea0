# candorix_real_chars(target): adds the floating-point conversions of
# src/real_chars.h to `target`. The standard library's <charconv> where it has
# floating-point from_chars and to_chars; otherwise, or with
# CANDORIX_NUMBERS_FALLBACK, fast_float and {fmt}, header-only (Debian
# libfast-float-dev and libfmt-dev).
include(CheckCXXSourceCompiles)

function(candorix_real_chars target)
  if(NOT CANDORIX_NUMBERS_FALLBACK)
    check_cxx_source_compiles([[
      #include <charconv>
      int main() {
        char text[32] = "1e5";
        double value = 0.0;
        const auto parsed = std::from_chars(text, text + 3, value, std::chars_format::general);
        const auto written = std::to_chars(text, text + sizeof text, value,
                                           std::chars_format::scientific, 16);
        return parsed.ptr == written.ptr;
      }]] CANDORIX_STD_REAL_CHARS)
    if(CANDORIX_STD_REAL_CHARS)
      target_sources(${target} PRIVATE real_chars_std.cc)
      return()
    endif()
  endif()

  # The header trees are looked for on the build machine also when cross
  # compiling: they hold only portable C++.
  find_path(CANDORIX_FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h
    PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  find_path(CANDORIX_FMT_INCLUDE_DIR fmt/format.h
    PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
  if(NOT CANDORIX_FAST_FLOAT_INCLUDE_DIR OR NOT CANDORIX_FMT_INCLUDE_DIR)
    message(FATAL_ERROR "The standard library has no floating-point std::from_chars and "
      "std::to_chars (or CANDORIX_NUMBERS_FALLBACK is on): the fast_float and {fmt} headers "
      "are needed (Debian: libfast-float-dev libfmt-dev), or set CANDORIX_FAST_FLOAT_INCLUDE_DIR "
      "and CANDORIX_FMT_INCLUDE_DIR.")
  endif()
  set(include_dirs ${CANDORIX_FAST_FLOAT_INCLUDE_DIR} ${CANDORIX_FMT_INCLUDE_DIR})
  if(CMAKE_CROSSCOMPILING)
    # A cross compiler's sysroot must not see the build machine's other
    # headers: copy just these two trees into the build tree.
    set(copy_dir ${CMAKE_CURRENT_BINARY_DIR}/real_chars_include)
    file(REMOVE_RECURSE ${copy_dir})
    file(COPY ${CANDORIX_FAST_FLOAT_INCLUDE_DIR}/fast_float ${CANDORIX_FMT_INCLUDE_DIR}/fmt
      DESTINATION ${copy_dir})
    set(include_dirs ${copy_dir})
  endif()
  message(STATUS "Candorix: floating-point conversions through fast_float and {fmt}")
  target_sources(${target} PRIVATE real_chars_fallback.cc)
  target_include_directories(${target} SYSTEM PRIVATE ${include_dirs})
  set_source_files_properties(real_chars_fallback.cc PROPERTIES COMPILE_DEFINITIONS FMT_HEADER_ONLY)
endfunction()
