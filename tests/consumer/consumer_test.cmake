# The steps of the consumer tests (see consumer_tests.cmake), by STEP:
#   install  puts Candorix under PREFIX: `cmake --install BUILD_DIR` when
#            REUSE, else a fresh build of SOURCE_DIR (BUILD_SHARED_LIBS=SHARED)
#            installed there; a shared library must export only the public
#            interface, under its versioned soname.
#   consume  builds tests/consumer (a C++17 and a C program), or with C_ONLY
#            tests/consumer/c_only (a project in C alone), with CONSUME
#            (find_package, pkg-config, add_subdirectory) and checks the
#            programs against the file the installed program writes for
#            examples/linea1200.ldt.
#   fetch_content  builds tests/consumer/fetch_content, which embeds the
#            source tree with FetchContent and no build type: its build type
#            stays empty, and building and installing it makes no candorix
#            program, manual page, test or installed file of Candorix.

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command}\nfailed (${status}):\n${out}")
  endif()
endfunction()

# program_output(<program> <dir>): copies the example to <dir> (fresh) and
# runs the program on it: <dir>/linea1200.ldt and <dir>/linea1200.ies.
function(program_output program dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${SOURCE_DIR}/examples/linea1200.ldt" DESTINATION "${dir}")
  execute_process(COMMAND "${program}" "${dir}/linea1200.ldt" RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "IESNA file ${dir}/linea1200.ies written\n" OR NOT err STREQUAL "")
    message(FATAL_ERROR "${program} gave status ${status}, stdout '${out}', stderr '${err}'")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  if(NOT REUSE)
    set(build "${WORK}/candorix-build")
    file(REMOVE_RECURSE "${build}")
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${build}" -G "${GENERATOR}"
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
      -DBUILD_SHARED_LIBS=${SHARED} -DCANDORIX_TESTS=OFF -DCANDORIX_WERROR=${WERROR})
    run("${CMAKE_COMMAND}" --build "${build}" --parallel 4)
    set(BUILD_DIR "${build}")
  endif()
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
  foreach(file bin/candorix include/candorix/luminaire_data.h include/candorix/candorix.h
      include/candorix/version.h
      ${LIBDIR}/cmake/Candorix/CandorixConfig.cmake ${LIBDIR}/cmake/Candorix/CandorixConfigVersion.cmake
      ${LIBDIR}/pkgconfig/candorix.pc)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "not installed: ${PREFIX}/${file}")
    endif()
  endforeach()
  file(GLOB private_headers RELATIVE "${PREFIX}/include" "${PREFIX}/include/candorix/*")
  foreach(header IN LISTS private_headers)
    # version.h is generated into the build tree; the others are the source tree's.
    if(NOT EXISTS "${SOURCE_DIR}/include/${header}" AND NOT header STREQUAL "candorix/version.h")
      message(FATAL_ERROR "${PREFIX}/include/${header} is not a public header")
    endif()
  endforeach()
  if(NOT SHARED)
    if(NOT EXISTS "${PREFIX}/${LIBDIR}/libcandorix.a")
      message(FATAL_ERROR "not installed: ${PREFIX}/${LIBDIR}/libcandorix.a")
    endif()
    return()
  endif()
  set(library "${PREFIX}/${LIBDIR}/libcandorix.so.${SOVERSION}")
  if(NOT IS_SYMLINK "${PREFIX}/${LIBDIR}/libcandorix.so" OR NOT EXISTS "${library}")
    message(FATAL_ERROR "no libcandorix.so link and ${library} under ${PREFIX}/${LIBDIR}")
  endif()
  # Every symbol the library defines for others (weak ones are the standard
  # library's templates) belongs to the public headers, the C++ ones to the
  # inline namespace of the major version.
  execute_process(COMMAND "${NM}" -D -C --defined-only "${library}"
    RESULT_VARIABLE status OUTPUT_VARIABLE symbols)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -D ${library} failed")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(public 0)
  foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^[0-9a-f]+ [TDBR] (.*)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "^(candorix_[a-z0-9_]+|candorix::v1::(LuminaireData|ReadResult)::.*|candorix::v1::OutputPath(\\[abi:cxx11\\])?\\(.*|candorix::v1::Version\\(\\)|candorix::v1::(DetectInputFormat|CheckEulumdatForm|ContainerMemberPath(\\[abi:cxx11\\])?|ContainerOutputPaths(\\[abi:cxx11\\])?|ParseContainer|ReadContainer)\\(.*)$")
      math(EXPR public "${public} + 1")
    elseif(NOT name MATCHES "^_(init|fini)$")
      message(FATAL_ERROR "${library} exports ${name}, which no public header declares")
    endif()
  endforeach()
  if(public LESS 10)
    message(FATAL_ERROR "${library} exports only ${public} public functions")
  endif()
elseif(STEP STREQUAL "consume")
  if(C_ONLY)
    set(build "${WORK}/${CONSUME}-c-only")
    set(project "${SOURCE_DIR}/tests/consumer/c_only")
    set(programs c_consumer)
  else()
    set(build "${WORK}/${CONSUME}")
    set(project "${SOURCE_DIR}/tests/consumer")
    set(programs cpp_consumer c_consumer)
  endif()
  file(REMOVE_RECURSE "${build}")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  run("${CMAKE_COMMAND}" -S "${project}" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC}
    -DCANDORIX_CONSUME=${CONSUME} -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    -DPKG_CONFIG_EXECUTABLE=${PKG_CONFIG} -DCANDORIX_SOURCE_DIR=${SOURCE_DIR} -DBUILD_SHARED_LIBS=${SHARED})
  run("${CMAKE_COMMAND}" --build "${build}" --parallel 4 --target ${programs})
  program_output("${PREFIX}/bin/candorix" "${build}/run")
  foreach(program IN LISTS programs)
    run("${build}/${program}" "${build}/run/linea1200.ldt" "${build}/run/linea1200.ldt"
      "${build}/run/linea1200.ies")
  endforeach()
elseif(STEP STREQUAL "fetch_content")
  set(build "${WORK}/fetch_content")
  set(prefix "${WORK}/fetch_content-prefix")
  file(REMOVE_RECURSE "${build}" "${prefix}")
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/consumer/fetch_content" -B "${build}" -G "${GENERATOR}"
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DCANDORIX_SOURCE_DIR=${SOURCE_DIR})
  file(STRINGS "${build}/CMakeCache.txt" build_type REGEX "^CMAKE_BUILD_TYPE:")
  if(NOT build_type MATCHES "^CMAKE_BUILD_TYPE:[A-Z]+=$")
    message(FATAL_ERROR "the consumer's cache holds ${build_type}")
  endif()
  run("${CMAKE_COMMAND}" --build "${build}" --parallel 4)
  file(GLOB_RECURSE made LIST_DIRECTORIES false RELATIVE "${build}" "${build}/*candorix" "${build}/*candorix.exe"
    "${build}/*candorix.1*" "${build}/*_test")
  if(made)
    message(FATAL_ERROR "building the consumer made ${made}")
  endif()
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N --test-dir "${build}" OUTPUT_VARIABLE tests)
  if(NOT tests MATCHES "Total Tests: 0")
    message(FATAL_ERROR "the consumer has Candorix's tests:\n${tests}")
  endif()
  run("${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
  file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
  if(NOT installed STREQUAL "bin/c_consumer")
    message(FATAL_ERROR "installing the consumer installed ${installed}")
  endif()
  program_output("${BUILT}" "${build}/run")
  run("${build}/c_consumer" "${build}/run/linea1200.ldt" "${build}/run/linea1200.ldt"
    "${build}/run/linea1200.ies")
else()
  message(FATAL_ERROR "STEP is install, consume or fetch_content")
endif()
