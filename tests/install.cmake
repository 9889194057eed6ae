# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Installs the configuration CONFIG of the build in BUILD_DIR into the
# staging directory STAGE, as a package build does with DESTDIR, whatever
# DESTDIR the caller has set, and checks what lands at BINDIR and MANDIR below
# it: the binary BUILT, which must run and print the line, and the manual page.
file(REMOVE_RECURSE "${STAGE}")
set(config)
if(CONFIG)
  set(config --config "${CONFIG}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}"
                        ${CMAKE_COMMAND} --install "${BUILD_DIR}" ${config}
                OUTPUT_QUIET RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(binary "${STAGE}${BINDIR}/wordlist")
foreach(file "${binary}" "${STAGE}${MANDIR}/man1/wordlist.1")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(SHA256 "${binary}" installed)
file(SHA256 "${BUILT}" built)
if(NOT installed STREQUAL built)
  message(FATAL_ERROR "${binary} is not ${BUILT}, the configuration under test")
endif()

# head bounds what a faulty binary could write, and TIMEOUT how long it runs.
execute_process(COMMAND "${binary}" COMMAND head -c 4096 RESULTS_VARIABLE statuses
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
list(GET statuses 0 status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "four, three, two, one\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "installed wordlist: status ${status}, stdout '${out}', stderr '${err}'")
endif()
file(REMOVE_RECURSE "${STAGE}")
