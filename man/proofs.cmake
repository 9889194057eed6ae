# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The check every-sentence-of-the-manual-page-names-its-proof: in the
# page's source PAGE, each sentence of the sections that say what wordlist
# does, DESCRIPTION to DIAGNOSTICS, is followed, before the next sentence,
# by a comment that names the tests that prove it, as CTest lists them for
# the build BUILD in the configuration CONFIG:
#   .\" proof: NAME...
# Each NAME is a test, or a pattern of tests with * for any characters, and
# must name one at least; more comments of proof may follow. A NAME registered only with WORDLIST_CHECKS is
# written check:NAME, and looked for only where CHECKS is on. Where two
# proofs of one sentence are of two kinds, a next comment says why both are
# needed:
#   .\" both: WHY
# A sentence ends with a full stop at the end of a line, or with a display
# (.EE). Comments do not show on the page.
#   cmake -DPAGE=FILE -DBUILD=DIR -DCONFIG=C -DCHECKS=ON|OFF -DCTEST=PATH -P proofs.cmake
set(config "")
if(NOT CONFIG STREQUAL "")
  set(config -C "${CONFIG}")
endif()
execute_process(COMMAND "${CTEST}" --test-dir "${BUILD}" ${config} -N
                OUTPUT_VARIABLE listed RESULT_VARIABLE status TIMEOUT 300)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${listed}")
list(TRANSFORM tests REPLACE "^Test +#[0-9]+: " "")
list(LENGTH tests count)
if(NOT status EQUAL 0 OR count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests for ${BUILD}: ${status}")
endif()
list(JOIN tests "\n" all)
set(all "\n${all}\n")

set(failures "")
# Whether NAME, a test or a pattern, names a test of the build.
function(check_name name)
  if(name MATCHES "^check:(.*)")
    if(NOT CHECKS)
      return()
    endif()
    set(name "${CMAKE_MATCH_1}")
  endif()
  string(REGEX REPLACE "([][.+?^$(){}|\\\\])" "\\\\\\1" pattern "${name}")
  string(REPLACE "*" "[^\n]*" pattern "${pattern}")
  if(NOT all MATCHES "\n${pattern}\n")
    set(failures "${failures}line ${number}: no test is named ${name}\n" PARENT_SCOPE)
  endif()
endfunction()

file(STRINGS "${PAGE}" lines)
set(checking FALSE)
set(sentence "")     # the words of the sentence so far, or of the one that ended
set(ended FALSE)     # the sentence has ended, and wants its proof
set(proven FALSE)    # a proof follows the last sentence that ended
set(number 0)
set(sentences 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^\\.SH +\"?([^\"]*)\"?$")
    if(checking AND (ended OR NOT sentence STREQUAL ""))
      string(APPEND failures "before line ${number}: no proof follows: ${sentence}\n")
    endif()
    set(checking FALSE)
    if(CMAKE_MATCH_1 MATCHES "^(DESCRIPTION|EXIT STATUS|ENVIRONMENT|FILES|DIAGNOSTICS)$")
      set(checking TRUE)
    endif()
    set(sentence "")
    set(ended FALSE)
    continue()
  endif()
  if(NOT checking)
    continue()
  endif()
  if(line MATCHES "^\\.\\\\\" proof: (.*)$")
    set(names "${CMAKE_MATCH_1}")
    if(ended)
      math(EXPR sentences "${sentences} + 1")
    elseif(NOT proven)
      string(APPEND failures "line ${number}: a proof follows no sentence's end\n")
    endif()
    separate_arguments(names UNIX_COMMAND "${names}")
    foreach(name IN LISTS names)
      check_name("${name}")
    endforeach()
    set(sentence "")
    set(ended FALSE)
    set(proven TRUE)
    continue()
  endif()
  if(line MATCHES "^\\.\\\\\" both: .")
    if(NOT proven)
      string(APPEND failures "line ${number}: a reason for both proofs follows no proof\n")
    endif()
    continue()
  endif()
  if(line MATCHES "^\\.\\\\\"")
    continue()
  endif()
  # A macro's words, or the text.
  set(text "${line}")
  if(line MATCHES "^\\.([A-Za-z]+) *(.*)$")
    set(text "${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_1 STREQUAL "EE" AND NOT sentence STREQUAL "")
      set(ended TRUE)
      continue()
    endif()
  endif()
  string(STRIP "${text}" text)
  if(text STREQUAL "")
    continue()
  endif()
  if(ended)
    string(APPEND failures "line ${number}: no proof follows: ${sentence}\n")
    set(sentence "")
    set(ended FALSE)
  endif()
  string(APPEND sentence "${text} ")
  set(proven FALSE)
  if(text MATCHES "\\.(\\\\\\(rq|\\))?$")
    set(ended TRUE)
  endif()
endforeach()
if(ended OR NOT sentence STREQUAL "")
  string(APPEND failures "at the end: no proof follows: ${sentence}\n")
endif()
if(failures)
  message(FATAL_ERROR "${PAGE}:\n${failures}")
endif()
message(STATUS "each of the ${sentences} sentences of ${PAGE} that say what wordlist does names "
               "its proof, among the ${count} tests of ${BUILD}")
