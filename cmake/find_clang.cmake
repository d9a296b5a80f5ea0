# Toolchain file of the fuzz preset: the clang this machine has, whatever its
# version (clang++ first, then the newest of clang++-19 ... clang++-14).
# A compiler given on the command line wins. Run as a script
# (`cmake -P cmake/find_clang.cmake`) it prints the clang++ it would take,
# or fails when there is none: ci/fuzz.sh asks it so.
if(NOT CMAKE_CXX_COMPILER)
  find_program(CANDORIX_CLANGXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
  if(NOT CANDORIX_CLANGXX)
    message(FATAL_ERROR "The fuzz build needs clang: no clang++, clang++-19 ... clang++-14 on the PATH "
      "(on Debian: apt-get install clang libclang-rt-dev).")
  endif()
  if(CMAKE_SCRIPT_MODE_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${CANDORIX_CLANGXX}")
    return()
  endif()
  # The C compiler of the same version lies beside it: clang++-17 -> clang-17.
  get_filename_component(clang_dir "${CANDORIX_CLANGXX}" DIRECTORY)
  string(REGEX MATCH "-[0-9]+$" clang_version "${CANDORIX_CLANGXX}")
  set(clang_c "${clang_dir}/clang${clang_version}")
  set(CMAKE_CXX_COMPILER "${CANDORIX_CLANGXX}")
  set(CMAKE_C_COMPILER "${clang_c}")
endif()
