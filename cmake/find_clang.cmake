# Toolchain file of the fuzz preset: the clang this machine has, whatever its
# version (clang++ first, then the newest of clang++-19 ... clang++-14).
# A compiler given on the command line wins.
if(NOT CMAKE_CXX_COMPILER)
  find_program(CANDORIX_CLANGXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
  if(NOT CANDORIX_CLANGXX)
    message(FATAL_ERROR "The fuzz build needs clang: no clang++, clang++-19 ... clang++-14 on the PATH "
      "(on Debian: apt-get install clang libclang-rt-dev).")
  endif()
  string(REGEX REPLACE "clang\\+\\+(-[0-9]+)?$" "clang\\1" clang_c "${CANDORIX_CLANGXX}")
  set(CMAKE_CXX_COMPILER "${CANDORIX_CLANGXX}")
  set(CMAKE_C_COMPILER "${clang_c}")
endif()
