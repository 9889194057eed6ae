# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs the cases of a check the way CMake's own RunCMake tests do, from a
# script run with cmake -P: each case runs a command, and files named after
# the case, beside the script, say what it must give:
#   CASE-result.txt   its exit status (0 where there is no such file)
#   CASE-stdout.txt   a regular expression its stdout must match
#   CASE-stderr.txt   the same for its stderr
#   CASE-check.cmake  included last; sets RunCMake_TEST_FAILED to say what
#                     else is wrong, as RunCMake_TEST_CHECK, a file the
#                     script may name, does for every case
# A case that fails says why, and the script goes on to the next; once it
# ends, the check fails if any case did, or if a file above names a case
# that did not run. Messages are matched with their lines unfolded, as CMake
# folds them at 80 columns.
#
# The script is given:
#   RunCMake_BINARY_DIR   a directory of its own for the cases' files, in
#                         which each configuration that CTest runs, named
#                         by WORDLIST_CONFIG in the environment, has its own
#   WORDLIST_SOURCE_DIR   the project, which run_cmake configures
#   WORDLIST_GENERATOR, WORDLIST_CXX_COMPILER
#                         what run_cmake configures it with
# and a case may set RunCMake_TEST_SOURCE_DIR and
# RunCMake_TEST_COMMAND_WORKING_DIRECTORY.

set(RunCMake_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")
if(CMAKE_SCRIPT_MODE_FILE)
  get_filename_component(RunCMake_SOURCE_DIR "${CMAKE_SCRIPT_MODE_FILE}" DIRECTORY)
endif()
foreach(variable RunCMake_BINARY_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunCMake: ${variable} is not set")
  endif()
endforeach()
if(NOT "$ENV{WORDLIST_CONFIG}" STREQUAL "")
  string(APPEND RunCMake_BINARY_DIR "/$ENV{WORDLIST_CONFIG}")
endif()
file(MAKE_DIRECTORY "${RunCMake_BINARY_DIR}")
set_property(GLOBAL PROPERTY RunCMake_FAILED "")
# The cases that ran, or could not run here.
set_property(GLOBAL PROPERTY RunCMake_RAN "")

# The text, its lines joined by single spaces.
function(runcmake_unfold out text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# run_cmake_command(CASE COMMAND...): runs COMMAND and checks what it gave.
function(run_cmake_command case)
  set_property(GLOBAL APPEND PROPERTY RunCMake_RAN "${case}")
  set(working "${RunCMake_BINARY_DIR}")
  if(DEFINED RunCMake_TEST_COMMAND_WORKING_DIRECTORY)
    set(working "${RunCMake_TEST_COMMAND_WORKING_DIRECTORY}")
  endif()
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${working}"
                  RESULT_VARIABLE actual_result OUTPUT_VARIABLE actual_stdout
                  ERROR_VARIABLE actual_stderr TIMEOUT 1800)
  set(expect_result 0)
  if(EXISTS "${RunCMake_SOURCE_DIR}/${case}-result.txt")
    file(STRINGS "${RunCMake_SOURCE_DIR}/${case}-result.txt" expect_result LIMIT_COUNT 1)
  endif()
  set(RunCMake_TEST_FAILED "")
  if(NOT actual_result STREQUAL expect_result)
    string(APPEND RunCMake_TEST_FAILED "exit status ${actual_result}, not ${expect_result}\n")
  endif()
  foreach(stream stdout stderr)
    if(EXISTS "${RunCMake_SOURCE_DIR}/${case}-${stream}.txt")
      file(READ "${RunCMake_SOURCE_DIR}/${case}-${stream}.txt" expect)
      string(STRIP "${expect}" expect)
      runcmake_unfold(actual "${actual_${stream}}")
      if(NOT actual MATCHES "${expect}")
        string(APPEND RunCMake_TEST_FAILED "${stream} does not match: ${expect}\n")
      endif()
    endif()
  endforeach()
  if(EXISTS "${RunCMake_SOURCE_DIR}/${case}-check.cmake")
    include("${RunCMake_SOURCE_DIR}/${case}-check.cmake")
  endif()
  if(DEFINED RunCMake_TEST_CHECK)
    include("${RunCMake_TEST_CHECK}")
  endif()
  if(RunCMake_TEST_FAILED)
    string(REPLACE ";" " " command "${ARGN}")
    string(STRIP "${RunCMake_TEST_FAILED}" why)
    message(SEND_ERROR "${case}: FAILED: ${why}\n"
            "command: ${command}\nstdout:\n${actual_stdout}\nstderr:\n${actual_stderr}")
    set_property(GLOBAL APPEND PROPERTY RunCMake_FAILED "${case}")
  else()
    message(STATUS "${case}: passed")
  endif()
endfunction()

# run_cmake(CASE OPTION...): configures RunCMake_TEST_SOURCE_DIR, or else the
# project, in the build directory CASE-build, made afresh, with OPTIONs, and
# checks as run_cmake_command does. CASE-check.cmake finds the build
# directory in RunCMake_TEST_BINARY_DIR.
function(run_cmake case)
  set(source "${WORDLIST_SOURCE_DIR}")
  if(DEFINED RunCMake_TEST_SOURCE_DIR)
    set(source "${RunCMake_TEST_SOURCE_DIR}")
  endif()
  set(RunCMake_TEST_BINARY_DIR "${RunCMake_BINARY_DIR}/${case}-build")
  file(REMOVE_RECURSE "${RunCMake_TEST_BINARY_DIR}")
  set(configure "${CMAKE_COMMAND}" -S "${source}" -B "${RunCMake_TEST_BINARY_DIR}")
  if(WORDLIST_GENERATOR)
    list(APPEND configure -G "${WORDLIST_GENERATOR}")
  endif()
  if(WORDLIST_CXX_COMPILER)
    list(APPEND configure "-DCMAKE_CXX_COMPILER=${WORDLIST_CXX_COMPILER}")
  endif()
  run_cmake_command(${case} ${configure} ${ARGN})
endfunction()

# run_cmake_unmet(NAME REASON [CASES CASE...]): the check, or else its
# CASEs, cannot run here: they need what NAME names, and REASON, what the
# probe for it found, says why. The check is skipped, as cmake/checks.cmake
# says, and the script must then return before any case runs; the CASEs are
# left out, saying so, and the check goes on. Where the skip rule,
# tests/skip.sh, says so, the check, or each CASE, fails instead.
function(run_cmake_unmet name reason)
  cmake_parse_arguments(PARSE_ARGV 2 unmet "" "" "CASES")
  string(STRIP "${reason}" reason)
  execute_process(COMMAND sh "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../skip.sh" "${name}" "${reason}"
                  OUTPUT_VARIABLE line ERROR_VARIABLE error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status MATCHES "^[01]$" OR unmet_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "run_cmake_unmet: the skip rule could not be asked, with a NAME of lower "
                        "case, digits and -, a REASON, and CASES: ${ARGV}: ${error}")
  endif()
  string(REGEX REPLACE "^(SKIPPED|FAILED): " "" why "${line}")
  set(unexpected FALSE)
  if(status EQUAL 1)
    set(unexpected TRUE)
  endif()
  if(unmet_CASES)
    foreach(case IN LISTS unmet_CASES)
      set_property(GLOBAL APPEND PROPERTY RunCMake_RAN "${case}")
      if(unexpected)
        message("${case}: FAILED: ${why}")
        set_property(GLOBAL APPEND PROPERTY RunCMake_FAILED "${case}")
      else()
        message(STATUS "${case}: skipped: ${why}")
      endif()
    endforeach()
    return()
  endif()
  get_property(ran GLOBAL PROPERTY RunCMake_RAN)
  if(ran)
    message(FATAL_ERROR "run_cmake_unmet: the check cannot be skipped once cases have run: ${ran}")
  endif()
  set(check "$ENV{WORDLIST_CHECK}")
  if(check STREQUAL "")
    get_filename_component(check "${CMAKE_SCRIPT_MODE_FILE}" NAME)
  endif()
  if(unexpected)
    message("${check}: FAILED: ${why}")
    message(FATAL_ERROR "${check} cannot run here")
  endif()
  message("SKIPPED: ${why}")
endfunction()

# run_cmake_finish(): ends the check, failing it if a case failed, or if a
# case that a file of RunCMake_SOURCE_DIR names did not run.
function(run_cmake_finish)
  get_property(failed GLOBAL PROPERTY RunCMake_FAILED)
  get_property(ran GLOBAL PROPERTY RunCMake_RAN)
  file(GLOB files RELATIVE "${RunCMake_SOURCE_DIR}" "${RunCMake_SOURCE_DIR}/*-result.txt"
       "${RunCMake_SOURCE_DIR}/*-stdout.txt" "${RunCMake_SOURCE_DIR}/*-stderr.txt"
       "${RunCMake_SOURCE_DIR}/*-check.cmake")
  list(SORT files)
  foreach(file IN LISTS files)
    string(REGEX REPLACE "-(result|stdout|stderr)\\.txt$|-check\\.cmake$" "" case "${file}")
    list(FIND ran "${case}" at)
    if(at EQUAL -1)
      message("${case}: FAILED: ${file} names it, and it did not run")
      list(APPEND failed "${case}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES failed)
  if(failed)
    string(REPLACE ";" ", " failed "${failed}")
    message(FATAL_ERROR "failed: ${failed}")
  endif()
endfunction()
