# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The RunCMake driver's own test, written without it: run on fixture/, it
# must pass the cases that pass, fail the others, naming each, and fail the
# check; with only the passing cases, pass it; told to, skip it.
#   cmake -DRunCMake_BINARY_DIR=DIR -P runcmake_test.cmake

set(fixture "${CMAKE_CURRENT_LIST_DIR}/fixture/RunCMakeTest.cmake")
set(failures "")

# fixture(OUT [OPTION...]): runs the fixture; sets OUT_status and OUT_output.
function(fixture out)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DRunCMake_BINARY_DIR=${RunCMake_BINARY_DIR}"
                          ${ARGN} -P "${fixture}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out}_status "${status}" PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
endfunction()

fixture(all)
if(all_status EQUAL 0)
  string(APPEND failures "the check passed with failing cases\n")
endif()
foreach(case Passes ExpectedFailure Unfolded)
  if(NOT all_output MATCHES "${case}: passed" OR all_output MATCHES "${case}: FAILED")
    string(APPEND failures "${case} did not pass\n")
  endif()
endforeach()
foreach(case WrongResult WrongStdout WrongStderr CheckFails)
  if(NOT all_output MATCHES "${case}: FAILED")
    string(APPEND failures "${case} did not fail\n")
  endif()
endforeach()
if(NOT all_output MATCHES "failed: WrongResult, WrongStdout, WrongStderr, CheckFails")
  string(APPEND failures "the check did not name the failed cases\n")
endif()

fixture(passing -DONLY_PASSING=ON)
if(NOT passing_status EQUAL 0)
  string(APPEND failures "the check failed with passing cases only\n")
endif()

fixture(skipped -DSKIP=ON)
if(NOT skipped_status EQUAL 0 OR NOT skipped_output MATCHES "(^|\n)SKIPPED: the fixture")
  string(APPEND failures "the skip did not say SKIPPED: at the start of a line\n")
endif()

if(failures)
  message(FATAL_ERROR "RunCMake's own test:\n${failures}\nThe fixture said:\n${all_output}")
endif()
message(STATUS "RunCMake: every case passed or failed as it should, and the skip said so")
