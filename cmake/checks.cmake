# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Registers the project's checks of its build, install and release, which
# WORDLIST_CHECKS turns on. Every check has the label check, and labels for
# what it needs beyond the build, from this list:
#   git              git, and a git checkout of the project
#   mount-namespace  a mount namespace of its own, in which to mount a tmpfs
#   minutes          minutes rather than seconds
set(wordlist_check_labels git mount-namespace minutes)
#
# A check that cannot run here says why as the last line it prints, and
# exits 0:
#   SKIPPED: needs NAME: REASON
# NAME naming what it needs, and REASON what the probe for it found; CTest
# takes that for a skip, and nothing else. A check in bash says so with
# unmet, of cmake/checks.sh; a RunCMake one with run_cmake_unmet, of
# tests/runcmake/RunCMake.cmake, which says it too of a case that cannot run
# in a check that goes on. Whether it is skipped, or fails, as where CI has
# it fail, is the skip rule's to say: tests/skip.sh.
#
# Each check runs with the environment variables WORDLIST_CHECK, its name,
# and WORDLIST_CONFIG, the configuration CTest was given, or the build type
# of a build that has one.

# The command a check runs under: the check's messages and its output, in
# one stream, so that the last line it prints is the last CTest reads; and
# after a check that fails, a line that says so, which no skip is.
# Its lines are not joined with ;, which CMake takes for a list.
set(wordlist_check_runner [=[exec 2>&1
"$@" && exit
status=$?
echo "$0: FAILED: exit status $status"
exit "$status"]=])

# wordlist_check(NAME [LABELS LABEL...] [SETUP FIXTURE] [REQUIRES FIXTURE]
#                COMMAND ...): the check NAME. Checks that look at the same
# costly thing share it as a CTest fixture: the one with SETUP FIXTURE makes
# it, and CTest runs that first, once, for the checks with REQUIRES FIXTURE,
# even when they alone are chosen, and runs none of them where it fails. A
# skip is no failure, so a check that requires a fixture must itself say
# that it cannot run where its setup could not.
function(wordlist_check name)
  cmake_parse_arguments(PARSE_ARGV 1 check "" "SETUP;REQUIRES" "LABELS;COMMAND")
  foreach(label IN LISTS check_LABELS)
    if(NOT label IN_LIST wordlist_check_labels)
      message(FATAL_ERROR "the check ${name} has the label ${label}, which cmake/checks.cmake "
                          "does not list")
    endif()
  endforeach()
  add_test(NAME ${name} COMMAND sh -c ${wordlist_check_runner} ${name} ${check_COMMAND})
  set_tests_properties(${name} PROPERTIES
    LABELS "check;${check_LABELS}"
    SKIP_REGULAR_EXPRESSION "(^|\n)SKIPPED: needs [a-z0-9-]+: [^\n]*\n*$"
    ENVIRONMENT "WORDLIST_CHECK=${name};WORDLIST_CONFIG=$<CONFIG>"
    TIMEOUT 3600)
  if(check_SETUP)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${check_SETUP})
  endif()
  if(check_REQUIRES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${check_REQUIRES})
  endif()
endfunction()

# wordlist_claims(SCRIPT [PREFIX PREFIX] [LABELS LABEL...] [REQUIRES FIXTURE]
#                 [ARGS ARG...]): a check for each claim that SCRIPT --list
# prints, a line each: the check PREFIX and CLAIM, which runs SCRIPT ARG...
# CLAIM. A claim added to the script is a check at the next configure, which
# a change to the script brings about.
function(wordlist_claims script)
  cmake_parse_arguments(PARSE_ARGV 1 claims "" "PREFIX;REQUIRES" "LABELS;ARGS")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND ${script} --list RESULT_VARIABLE status
                  OUTPUT_VARIABLE listed ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR NOT listed MATCHES "^([A-Za-z0-9/-]+\n)+$")
    message(FATAL_ERROR "${script} --list lists no claims, a line each (exit status "
                        "${status}):\n${listed}${error}")
  endif()
  string(REGEX REPLACE "\n$" "" listed "${listed}")
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(claim IN LISTS listed)
    wordlist_check(${claims_PREFIX}${claim} LABELS ${claims_LABELS} REQUIRES ${claims_REQUIRES}
      COMMAND ${script} ${claims_ARGS} ${claim})
  endforeach()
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

