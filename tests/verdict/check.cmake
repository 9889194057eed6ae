# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The test a-test-is-skipped-only-where-the-skip-rule-says: CTest, running
# the demo tests of this directory as it runs the project's, with
# WORDLIST_EXPECTED_SKIPS unset, listing what they need among other names,
# listing other names alone, and empty, counts as skipped only the tests
# that cannot run where the skip rule (../skip.sh) allows it, and each test
# that fails as failed, whatever way it fails and whatever it prints: a
# case, or a check in bash, that prints the skip marker and then fails.
# Where the rule does not allow a skip, the test says so, and what it needs.
# Each run configures the demo project, with the generator G and in the
# configuration C where one is given, in a directory of its own below DIR,
# which it removes, so that runs at the same time leave each other alone.
#   cmake -DDEMO=PATH -DBINARY_DIR=DIR -DGENERATOR=G [-DCONFIG=C] -P check.cmake
file(MAKE_DIRECTORY "${BINARY_DIR}")
execute_process(COMMAND mktemp -d "${BINARY_DIR}/run-XXXXXX" OUTPUT_VARIABLE dir
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mktemp -d ${BINARY_DIR}/run-XXXXXX failed: ${status}")
endif()
function(fail why)
  file(REMOVE_RECURSE "${dir}")
  message(FATAL_ERROR "${why}")
endfunction()
set(configure "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${dir}" -G "${GENERATOR}"
              "-DDEMO=${DEMO}")
set(config "")
if(NOT CONFIG STREQUAL "")
  list(APPEND configure "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CONFIGURATION_TYPES=${CONFIG}")
  set(config -C "${CONFIG}")
endif()
execute_process(COMMAND ${configure} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("the demo project does not configure:\n${out}")
endif()
get_filename_component(ctest "${CMAKE_COMMAND}" DIRECTORY)
set(ctest "${ctest}/ctest")

# Each test and its verdict, whatever the rule says, and where it allows the
# skips, and where it does not; and the lines that then say so.
set(always Verdict.FailsAnExpectation Failed Verdict.FailsAnAssertion Failed
           Verdict.FailsWithAMessage Failed Verdict.FailsFatallyWithAMessage Failed
           Verdict.FailsByThrowing Failed Verdict.FailsInATrace Failed FailingSetUp.Fails Failed
           FailingTearDown.Fails Failed Verdict.Skips Skipped passes Passed
           fails-after-a-skip-line Failed fails-silently-after-a-skip-line Failed)
set(allowed Verdict.NeedsWhatNoHostHas Skipped unmet Skipped runcmake-unmet Skipped
            runcmake-cases-unmet Passed)
set(refused Verdict.NeedsWhatNoHostHas Failed unmet Failed runcmake-unmet Failed
            runcmake-cases-unmet Failed)
set(said "FAILED: needs nothing-a-host-has: "
         "unmet: FAILED: needs demo: the probe for demo finds none"
         "runcmake-unmet: FAILED: needs fixture: the fixture was told to skip"
         "Unrun: FAILED: needs fixture: told to run only the cases that pass")

set(failures "")
foreach(expected UNSET "other demo fixture nothing-a-host-has" other "")
  set(env "WORDLIST_EXPECTED_SKIPS=${expected}")
  set(table ${always} ${refused})
  if(expected STREQUAL "UNSET")
    set(env --unset=WORDLIST_EXPECTED_SKIPS)
    set(table ${always} ${allowed})
  elseif(expected MATCHES "demo")
    set(table ${always} ${allowed})
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${ctest}" ${config}
                          --output-on-failure
                  WORKING_DIRECTORY "${dir}" TIMEOUT 300
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  while(table)
    list(POP_FRONT table test verdict)
    string(REPLACE "." "\\." test "${test}")
    if(NOT out MATCHES "Test +#[0-9]+: ${test} [.]+ *(\\*\\*\\*)?${verdict} ")
      string(APPEND failures "WORDLIST_EXPECTED_SKIPS ${expected}: ${test} not ${verdict}\n")
    endif()
  endwhile()
  if(NOT expected STREQUAL "UNSET" AND NOT expected MATCHES "demo")
    foreach(line IN LISTS said)
      string(FIND "${out}" "${line}" at)
      if(at EQUAL -1)
        string(APPEND failures "WORDLIST_EXPECTED_SKIPS ${expected}: no line \"${line}\"\n")
      endif()
    endforeach()
  endif()
  string(APPEND all "--- WORDLIST_EXPECTED_SKIPS ${expected}, exit status ${status}:\n${out}")
endforeach()
if(failures)
  fail("CTest's verdicts on the demo tests:\n${failures}\n${all}")
endif()
file(REMOVE_RECURSE "${dir}")
message(STATUS "CTest skips only the demo tests that the skip rule allows to skip, and counts "
               "every failing one as failed, with WORDLIST_EXPECTED_SKIPS unset, set and empty")
