# The example programs against the candorix program: for each case the
# program and EXAMPLE run on the same files, each in a directory of its
# own, and must give the same standard output, standard error, status and
# files. Where an output can't be written only the first line of standard
# error is compared up to the reason, which each words its own way.
#   cmake -DPROGRAM=... -DEXAMPLE=... -DSOURCE_DIR=... -DWORK=... -P examples_test.cmake

# run_in(<dir> <binary> <argument>): runs it there; out, err, status in the parent scope.
function(run_in dir binary argument)
  execute_process(COMMAND "${binary}" "${argument}" WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# The names and contents of the files in <dir>, as one text.
function(listing dir result)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(text "")
  foreach(file IN LISTS files)
    if(IS_DIRECTORY "${dir}/${file}")
      string(APPEND text "${file}/\n")
    else()
      file(SHA256 "${dir}/${file}" hash)
      string(APPEND text "${file} ${hash}\n")
    endif()
  endforeach()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
# Each case: its name, the argument, and how its directory is filled.
foreach(case one two short missing blocked)
  set(argument lamp.ldt)
  set(reason_may_differ OFF)
  foreach(side program example)
    set(dir "${WORK}/${case}/${side}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    if(case STREQUAL "one" OR case STREQUAL "blocked")
      configure_file("${SOURCE_DIR}/examples/linea1200.ldt" "${dir}/lamp.ldt" COPYONLY)
    elseif(case STREQUAL "two")
      configure_file("${SOURCE_DIR}/fuzz/seeds/sym2_two_lampsets.ldt" "${dir}/lamp.ldt" COPYONLY)
    elseif(case STREQUAL "short")
      file(WRITE "${dir}/lamp.ldt" "Company\r\n1\r\n")
    endif()
    if(case STREQUAL "blocked")
      file(MAKE_DIRECTORY "${dir}/lamp.ies")  # the output's name is taken by a directory
      set(reason_may_differ ON)
    endif()
  endforeach()

  run_in("${WORK}/${case}/program" "${PROGRAM}" "${argument}")
  set(expected_out "${out}")
  set(expected_err "${err}")
  set(expected_status "${status}")
  run_in("${WORK}/${case}/example" "${EXAMPLE}" "${argument}")
  if(reason_may_differ)
    string(REGEX REPLACE ": [^:\n]*\n$" ": ...\n" expected_err "${expected_err}")
    string(REGEX REPLACE ": [^:\n]*\n$" ": ...\n" err "${err}")
  endif()
  listing("${WORK}/${case}/program" expected_files)
  listing("${WORK}/${case}/example" files)
  if(NOT out STREQUAL expected_out OR NOT err STREQUAL expected_err OR
     NOT status STREQUAL expected_status OR NOT files STREQUAL expected_files)
    string(APPEND failures "${case}: the program gave status ${expected_status}, stdout '${expected_out}', "
      "stderr '${expected_err}', files\n${expected_files}the example status ${status}, stdout '${out}', "
      "stderr '${err}', files\n${files}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${EXAMPLE} differs from ${PROGRAM}:\n${failures}")
endif()
