# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Installs the configuration CONFIG of the build in BUILD_DIR, as a package
# build does with DESTDIR, whatever DESTDIR the caller has set, into a staging
# directory of this run's own below STAGES, so that runs at the same time
# leave each other alone. Checks what lands at BINDIR, MANDIR and DOCDIR below
# it: the binary BUILT, which must run and print the line that the file LINE
# holds, the manual page, and LICENSE, README.md and NEWS as the source tree
# holds them.
file(MAKE_DIRECTORY "${STAGES}")
execute_process(COMMAND mktemp -d "${STAGES}/run-XXXXXX"
                OUTPUT_VARIABLE stage OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mktemp -d ${STAGES}/run-XXXXXX failed: ${status}")
endif()

function(fail why)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "${why}")
endfunction()

set(config)
if(CONFIG)
  set(config --config "${CONFIG}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${stage}"
                        ${CMAKE_COMMAND} --install "${BUILD_DIR}" ${config}
                OUTPUT_QUIET RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  fail("cmake --install failed: ${status}")
endif()

set(binary "${stage}${BINDIR}/wordlist")
foreach(file "${binary}" "${stage}${MANDIR}/man1/wordlist.1")
  if(NOT EXISTS "${file}")
    fail("not installed: ${file}")
  endif()
endforeach()
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
foreach(doc LICENSE README.md NEWS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${source}/${doc}"
                          "${stage}${DOCDIR}/${doc}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    fail("not installed as the source tree holds it: ${stage}${DOCDIR}/${doc}")
  endif()
endforeach()
file(SHA256 "${binary}" installed)
file(SHA256 "${BUILT}" built)
if(NOT installed STREQUAL built)
  fail("${binary} is not ${BUILT}, the configuration under test")
endif()

# head bounds what a faulty binary could write, and TIMEOUT how long it runs.
# Its output goes to files, compared byte for byte: CMake's own reading of a
# command's output would take a carriage return and a line feed for a line
# feed.
execute_process(COMMAND "${binary}" COMMAND head -c 4096 RESULTS_VARIABLE statuses
                OUTPUT_FILE "${stage}/stdout" ERROR_FILE "${stage}/stderr" TIMEOUT 10)
list(GET statuses 0 status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${stage}/stdout" "${LINE}"
                RESULT_VARIABLE differs)
file(SIZE "${stage}/stderr" errors)
if(NOT status EQUAL 0 OR NOT differs EQUAL 0 OR NOT errors EQUAL 0)
  file(READ "${stage}/stdout" out HEX)
  file(READ "${stage}/stderr" err HEX)
  fail("installed wordlist: status ${status}, stdout in hexadecimal '${out}', stderr '${err}'")
endif()
file(REMOVE_RECURSE "${stage}")
