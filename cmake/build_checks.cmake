# What this machine can build, checked once at configure time, each with one
# message when it changes the build.
include(CheckCXXSourceCompiles)

# GoogleTest is needed for the tests only: without it they are skipped. The
# Windows cross build compiles it from Debian's sources
# (cmake/windows_googletest.cmake).
if(CANDORIX_TESTS AND WIN32 AND CMAKE_CROSSCOMPILING)
  set(CANDORIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${CANDORIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(NOTICE "No GoogleTest sources at ${CANDORIX_GOOGLETEST_SOURCE}: the tests are skipped "
      "(install them, for example googletest, or pass -DCANDORIX_TESTS=OFF).")
    set(CANDORIX_TESTS OFF)
  endif()
elseif(CANDORIX_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(NOTICE "GoogleTest not found: the tests are skipped "
      "(install it, for example libgtest-dev, or pass -DCANDORIX_TESTS=OFF).")
    set(CANDORIX_TESTS OFF)
  endif()
endif()

# A static program needs a static C and C++ library; where the link fails the
# program links them dynamically (the core is linked into it either way).
set(CANDORIX_STATIC_PROGRAM OFF)
if(CANDORIX_STATIC AND NOT CANDORIX_SANITIZE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <string>
    int main(int argc, char**) { return static_cast<int>(std::string(static_cast<std::size_t>(argc), 'x').size()) - 1; }
  ]] CANDORIX_STATIC_LINKS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
  if(CANDORIX_STATIC_LINKS)
    set(CANDORIX_STATIC_PROGRAM ON)
  else()
    message(NOTICE "A static program does not link here (no static C or C++ library): "
      "candorix links its runtime libraries dynamically.")
  endif()
endif()

# libFuzzer comes with clang only, and on Debian in a separate package.
if(CANDORIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CANDORIX_FUZZ needs clang; ${CMAKE_CXX_COMPILER} is ${CMAKE_CXX_COMPILER_ID}. "
      "Use the fuzz preset, which picks the clang installed (clang++, clang++-19 ... clang++-14), "
      "or pass -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++.")
  endif()
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
  ]] CANDORIX_LIBFUZZER_LINKS)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  if(NOT CANDORIX_LIBFUZZER_LINKS)
    string(REGEX MATCH "^[0-9]+" clang_major "${CMAKE_CXX_COMPILER_VERSION}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} (clang ${CMAKE_CXX_COMPILER_VERSION}) cannot link libFuzzer: "
      "install its compiler runtime (on Debian libclang-rt-${clang_major}-dev).")
  endif()
endif()
