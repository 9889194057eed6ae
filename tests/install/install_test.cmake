# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The install test can fail: install.cmake, run on builds whose installed
# wordlist writes the line's bytes but one, passes the one that writes them
# exactly and fails each of the others: no line feed, a space after it, a
# carriage return before it, a second line feed, and a byte on stderr.
# WORK is a directory of this check's own, in which each run has its own, so
# that runs at the same time leave each other alone; LINE, the file of the
# line.
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND mktemp -d "${WORK}/run-XXXXXX" OUTPUT_VARIABLE WORK
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mktemp -d failed: ${status}")
endif()
file(READ "${LINE}" line)
string(REPLACE "\n" "" words "${line}")
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

# A build directory whose install puts a program, a shell script of body,
# and a manual page and the docs, under /usr/local; the install test's
# status and what it said, run on it.
function(fake name body)
  set(build "${WORK}/${name}")
  file(MAKE_DIRECTORY "${build}")
  file(WRITE "${build}/wordlist" "#!/bin/sh\n${body}\n")
  # file(CHMOD) is CMake 3.19's.
  execute_process(COMMAND chmod 700 "${build}/wordlist")
  file(WRITE "${build}/wordlist.1" ".TH WORDLIST 1\n")
  file(WRITE "${build}/cmake_install.cmake" "
if(NOT DEFINED CMAKE_INSTALL_PREFIX)
  set(CMAKE_INSTALL_PREFIX /usr/local)
endif()
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/bin\" TYPE PROGRAM FILES \"${build}/wordlist\")
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/man/man1\" TYPE FILE FILES \"${build}/wordlist.1\")
file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/doc/wordlist\" TYPE FILE FILES
     \"${source}/LICENSE\" \"${source}/README.md\" \"${source}/NEWS\")
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${build} -DCONFIG= -DBUILT=${build}/wordlist
                          -DSTAGES=${build}/stages -DBINDIR=/usr/local/bin
                          -DMANDIR=/usr/local/share/man -DDOCDIR=/usr/local/share/doc/wordlist
                          -DLINE=${LINE} -P ${CMAKE_CURRENT_LIST_DIR}/install.cmake
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(status "${status}" PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()

# A wordlist that writes the line otherwise must fail the install test.
function(wrong name body)
  fake(${name} "${body}")
  if(status EQUAL 0 OR NOT said MATCHES "installed wordlist: status")
    file(REMOVE_RECURSE "${WORK}")
    message(FATAL_ERROR "the install test passes a wordlist that writes the line otherwise "
                        "(${name}): ${status}: ${said}")
  endif()
  message(STATUS "${name}: the install test fails it, as it should")
endfunction()

fake(Exact "printf '${words}\\n'")
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${WORK}")
  message(FATAL_ERROR "the install test fails a wordlist that writes the line: ${said}")
endif()
wrong(NoLineFeed "printf '${words}'")
wrong(SpaceAfter "printf '${words}\\n '")
wrong(CarriageReturn "printf '${words}\\r\\n'")
wrong(TwoLineFeeds "printf '${words}\\n\\n'")
wrong(OnStderr "printf '${words}\\n' && printf x >&2")
file(REMOVE_RECURSE "${WORK}")
