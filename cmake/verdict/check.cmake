# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The check a-check-skips-only-for-an-allowed-unmet-prerequisite, of how
# CTest reads a check (cmake/checks.cmake), on the demo checks of this
# directory, which CTest runs with WORDLIST_EXPECTED_SKIPS unset, listing
# demo and fixture among others, listing neither, and empty. Each time, a
# check that passes passes, and one that fails after a line that looks like
# a skip fails. A check that cannot run, in bash or RunCMake, is a skip, and
# a RunCMake check some cases of which cannot run passes, where
# WORDLIST_EXPECTED_SKIPS is unset or lists what they need; where it is set
# and does not, each fails, and names itself and what it needs.
#   cmake -DBINARY_DIR=DIR -DGENERATOR=G [-DCONFIG=C] -P check.cmake
set(always passes Passed fails-after-a-skip-line Failed fails-silently-after-a-skip-line Failed)
set(allowed_verdicts ${always} unmet Skipped runcmake-unmet Skipped runcmake-cases-unmet Passed)
set(unexpected_verdicts ${always} unmet Failed runcmake-unmet Failed runcmake-cases-unmet Failed)
set(said "unmet: FAILED: needs demo: the probe for demo finds none"
         "runcmake-unmet: FAILED: needs fixture: the fixture was told to skip"
         "Unrun: FAILED: needs fixture: told to run only the cases that pass")

# Each run in a directory of its own, which it removes.
include("${CMAKE_CURRENT_LIST_DIR}/../demo-project.cmake")
demo_project("${CMAKE_CURRENT_LIST_DIR}")

set(failures "")
foreach(expected UNSET "other demo fixture" other "")
  set(env "WORDLIST_EXPECTED_SKIPS=${expected}")
  set(allowed FALSE)
  if(expected STREQUAL "UNSET")
    set(env --unset=WORDLIST_EXPECTED_SKIPS)
    set(allowed TRUE)
  elseif(expected MATCHES "demo")
    set(allowed TRUE)
  endif()
  set(table ${unexpected_verdicts})
  if(allowed)
    set(table ${allowed_verdicts})
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${env} "${ctest}" ${config}
                          --output-on-failure
                  WORKING_DIRECTORY "${dir}" TIMEOUT 300
                  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  while(table)
    list(POP_FRONT table check verdict)
    if(NOT out MATCHES "Test +#[0-9]+: ${check} [.]+ *(\\*\\*\\*)?${verdict} ")
      string(APPEND failures "WORDLIST_EXPECTED_SKIPS ${expected}: ${check} not ${verdict}\n")
    endif()
  endwhile()
  if(NOT allowed)
    foreach(line IN LISTS said)
      string(FIND "${out}" "${line}; WORDLIST_EXPECTED_SKIPS does not list it\n" at)
      if(at EQUAL -1)
        string(APPEND failures "WORDLIST_EXPECTED_SKIPS ${expected}: no line \"${line}; "
                               "WORDLIST_EXPECTED_SKIPS does not list it\"\n")
      endif()
    endforeach()
  endif()
  string(APPEND all "--- WORDLIST_EXPECTED_SKIPS ${expected}, exit status ${status}:\n${out}")
endforeach()
if(failures)
  fail("CTest's verdicts on the demo checks:\n${failures}\n${all}")
endif()
file(REMOVE_RECURSE "${dir}")
message(STATUS "CTest's verdicts on the demo checks are as they should be, with "
               "WORDLIST_EXPECTED_SKIPS unset, set and empty")
