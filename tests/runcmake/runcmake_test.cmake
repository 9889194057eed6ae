# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The RunCMake driver's own test, written without it: run on fixture/, it
# must pass the cases that pass, fail the others and the case that a file
# names and that never ran, naming each, and fail the check; with only the
# passing cases, and the others unable to run, pass it; told to, skip it.
# Where WORDLIST_EXPECTED_SKIPS is set and does not list what they need, a
# case or a check that cannot run fails instead.
#   cmake -DRunCMake_BINARY_DIR=DIR -P runcmake_test.cmake

set(fixture "${CMAKE_CURRENT_LIST_DIR}/fixture/RunCMakeTest.cmake")
set(failures "")

# fixture(OUT EXPECTED [OPTION...]): runs the fixture, with
# WORDLIST_EXPECTED_SKIPS set to EXPECTED, or unset where EXPECTED is UNSET;
# sets OUT_status and OUT_output.
function(fixture out expected)
  set(env --unset=WORDLIST_EXPECTED_SKIPS)
  if(NOT expected STREQUAL "UNSET")
    set(env "WORDLIST_EXPECTED_SKIPS=${expected}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env}
                          "${CMAKE_COMMAND}" "-DRunCMake_BINARY_DIR=${RunCMake_BINARY_DIR}"
                          ${ARGN} -P "${fixture}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out}_status "${status}" PARENT_SCOPE)
  set(${out}_output "${output}" PARENT_SCOPE)
  string(APPEND all_said "--- the fixture ${ARGN}, WORDLIST_EXPECTED_SKIPS ${expected}:\n${output}")
  set(all_said "${all_said}" PARENT_SCOPE)
endfunction()

fixture(all UNSET)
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
if(NOT all_output MATCHES "Unrun: FAILED: Unrun-stdout\\.txt names it, and it did not run")
  string(APPEND failures "the case that a file names, and that did not run, did not fail\n")
endif()
if(NOT all_output MATCHES "failed: WrongResult, WrongStdout, WrongStderr, CheckFails, Unrun")
  string(APPEND failures "the check did not name the failed cases\n")
endif()

set(unmet_cases "needs fixture: told to run only the cases that pass")
foreach(expected UNSET "other fixture")
  fixture(passing "${expected}" -DONLY_PASSING=ON)
  if(NOT passing_status EQUAL 0 OR NOT passing_output MATCHES "Unrun: skipped: ${unmet_cases}\n")
    string(APPEND failures "with WORDLIST_EXPECTED_SKIPS ${expected}, the check failed with "
                           "passing cases, and the others left out, or did not say so\n")
  endif()
endforeach()
fixture(passing "" -DONLY_PASSING=ON)
if(passing_status EQUAL 0 OR NOT passing_output MATCHES
   "Unrun: FAILED: ${unmet_cases}; WORDLIST_EXPECTED_SKIPS does not list it")
  string(APPEND failures "where WORDLIST_EXPECTED_SKIPS lists nothing, the cases left out did "
                         "not fail the check\n")
endif()

set(unmet_check "needs fixture: the fixture was told to skip")
foreach(expected UNSET "other fixture")
  fixture(skipped "${expected}" -DSKIP=ON)
  if(NOT skipped_status EQUAL 0 OR NOT skipped_output MATCHES "(^|\n)SKIPPED: ${unmet_check}\n$")
    string(APPEND failures "with WORDLIST_EXPECTED_SKIPS ${expected}, the skip did not say "
                           "SKIPPED: on the last line\n")
  endif()
endforeach()
fixture(skipped other -DSKIP=ON)
if(skipped_status EQUAL 0 OR skipped_output MATCHES "(^|\n)SKIPPED: "
   OR NOT skipped_output MATCHES "FAILED: ${unmet_check}; WORDLIST_EXPECTED_SKIPS does not list it")
  string(APPEND failures "where WORDLIST_EXPECTED_SKIPS does not list what it needs, the check "
                         "that cannot run did not fail\n")
endif()

if(failures)
  message(FATAL_ERROR "RunCMake's own test:\n${failures}\nThe fixture said:\n${all_said}")
endif()
message(STATUS "RunCMake: every case passed or failed as it should, and what could not run "
               "was a skip only where WORDLIST_EXPECTED_SKIPS allowed it")
