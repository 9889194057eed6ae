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
# ends, the check fails if any case did. Messages are matched with their
# lines unfolded, as CMake folds them at 80 columns.
#
# The script is given:
#   RunCMake_BINARY_DIR   a directory of its own for the cases' files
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
file(MAKE_DIRECTORY "${RunCMake_BINARY_DIR}")
set_property(GLOBAL PROPERTY RunCMake_FAILED "")

# The text, its lines joined by single spaces.
function(runcmake_unfold out text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# run_cmake_command(CASE COMMAND...): runs COMMAND and checks what it gave.
function(run_cmake_command case)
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

# run_cmake_skip(WHY): says the check cannot run here, and why, in the words
# CTest takes for a skip.
function(run_cmake_skip why)
  message("SKIPPED: ${why}")
endfunction()

# run_cmake_finish(): ends the check, failing it if a case failed.
function(run_cmake_finish)
  get_property(failed GLOBAL PROPERTY RunCMake_FAILED)
  if(failed)
    string(REPLACE ";" ", " failed "${failed}")
    message(FATAL_ERROR "failed: ${failed}")
  endif()
endfunction()
