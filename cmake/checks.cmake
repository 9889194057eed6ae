# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Registers the project's checks of its build, install and release, which
# WORDLIST_CHECKS turns on. Every check has the label check, and labels for
# what it needs beyond the build:
#   git      a git checkout of the project, and git
#   root     root, for a mount namespace
#   minutes  minutes rather than seconds
# A check that cannot run here prints "SKIPPED: " and why, which CTest takes
# for a skip.

# wordlist_check(NAME [LABELS LABEL...] [SETUP FIXTURE] [REQUIRES FIXTURE]
#                COMMAND ...): the check NAME. Checks that look at the same
# costly thing share it as a CTest fixture: the one with SETUP FIXTURE makes
# it, and CTest runs that first, once, for the checks with REQUIRES FIXTURE,
# even when they alone are chosen, and runs none of them where it fails. A
# skip is no failure, so a check that requires a fixture must itself say
# SKIPPED where its setup could not run.
function(wordlist_check name)
  cmake_parse_arguments(PARSE_ARGV 1 check "" "SETUP;REQUIRES" "LABELS;COMMAND")
  add_test(NAME ${name} COMMAND ${check_COMMAND})
  set_tests_properties(${name} PROPERTIES
    LABELS "check;${check_LABELS}"
    SKIP_REGULAR_EXPRESSION "(^|\n)SKIPPED: "
    TIMEOUT 3600)
  if(check_SETUP)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${check_SETUP})
  endif()
  if(check_REQUIRES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${check_REQUIRES})
  endif()
endfunction()

# wordlist_runcmake(NAME DIR [LABELS LABEL...]): the check NAME, whose cases
# DIR/RunCMakeTest.cmake runs with tests/runcmake/RunCMake.cmake.
function(wordlist_runcmake name dir)
  cmake_parse_arguments(PARSE_ARGV 2 check "" "" "LABELS")
  wordlist_check(${name} LABELS ${check_LABELS} COMMAND
    ${CMAKE_COMMAND}
      -DRunCMake_BINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}/${name}
      -DWORDLIST_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DWORDLIST_GENERATOR=${CMAKE_GENERATOR}
      -DWORDLIST_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -P ${dir}/RunCMakeTest.cmake)
endfunction()
