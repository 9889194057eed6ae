# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The test a-failing-case-is-never-a-skip: CTest, running the verdict demo's
# cases as it runs the suite's, counts each case that fails while its child
# writes the skip marker as failed, whatever way it fails, and the case that
# skips as skipped; the case that needs what no host has skips, and fails
# where WORDLIST_EXPECTED_SKIPS is set and does not list it. Each run
# configures the demo's project, with the generator G and in the
# configuration C where one is given, in a directory of its own below DIR,
# which it removes, so that runs at the same time leave each other alone.
#   cmake -DDEMO=PATH -DBINARY_DIR=DIR -DGENERATOR=G [-DCONFIG=C] -P check.cmake
include("${CMAKE_CURRENT_LIST_DIR}/../../../cmake/demo-project.cmake")
demo_project("${CMAKE_CURRENT_LIST_DIR}" "-DDEMO=${DEMO}")

set(failing Verdict.FailsAnExpectation Verdict.FailsAnAssertion Verdict.FailsWithAMessage
            Verdict.FailsFatallyWithAMessage Verdict.FailsByThrowing Verdict.FailsInATrace
            FailingSetUp.Fails FailingTearDown.Fails)

# verdicts(EXPECTED-SKIPS NEEDS-VERDICT): CTest's run of the cases, with
# WORDLIST_EXPECTED_SKIPS as given, or unset where it is "unset".
function(verdicts expected needs)
  set(environment "${CMAKE_COMMAND}" -E env --unset=WORDLIST_EXPECTED_SKIPS)
  if(NOT expected STREQUAL "unset")
    list(APPEND environment "WORDLIST_EXPECTED_SKIPS=${expected}")
  endif()
  execute_process(COMMAND ${environment} "${ctest}" ${config} WORKING_DIRECTORY "${dir}"
                  TIMEOUT 300 OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
  set(wrong "")
  foreach(case IN LISTS failing)
    string(REPLACE "." "\\." pattern "${case}")
    if(NOT said MATCHES " ${pattern} [.]*\\*\\*\\*Failed")
      string(APPEND wrong "${case} is not counted as failed\n")
    endif()
  endforeach()
  if(NOT said MATCHES " Verdict\\.Skips [.]*\\*\\*\\*Skipped")
    string(APPEND wrong "Verdict.Skips is not counted as skipped\n")
  endif()
  if(NOT said MATCHES " Verdict\\.NeedsWhatNoHostHas [.]*\\*\\*\\*${needs}")
    string(APPEND wrong "Verdict.NeedsWhatNoHostHas is not counted as ${needs}\n")
  endif()
  if(status EQUAL 0 OR wrong)
    fail("with WORDLIST_EXPECTED_SKIPS ${expected}, exit status ${status}:\n${wrong}${said}")
  endif()
endfunction()

verdicts(unset Skipped)
verdicts("" Failed)
verdicts("nothing-a-host-has" Skipped)
file(REMOVE_RECURSE "${dir}")
message(STATUS "CTest counts each failing case as failed, the skip as skipped, and an unmet "
               "prerequisite as a skip only where WORDLIST_EXPECTED_SKIPS allows it")
