# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The test a-failing-case-is-never-a-skip: CTest, running the verdict demo's
# cases as it runs the suite's, counts the case that fails while its child
# writes the skip marker as failed, and the case that skips as skipped. Each
# run configures the demo's project, with the generator G and in the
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
execute_process(COMMAND ${configure} OUTPUT_VARIABLE said ERROR_VARIABLE said
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("the verdict project does not configure:\n${said}")
endif()
get_filename_component(bin "${CMAKE_COMMAND}" DIRECTORY)
execute_process(COMMAND "${bin}/ctest" ${config} WORKING_DIRECTORY "${dir}" TIMEOUT 300
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(status EQUAL 0
   OR NOT said MATCHES "Verdict\\.FailsPrintingTheSkipMarker [.]*\\*\\*\\*Failed"
   OR NOT said MATCHES "Verdict\\.Skips [.]*\\*\\*\\*Skipped"
   OR NOT said MATCHES "50% tests passed, 1 tests failed out of 2")
  fail("CTest did not count the failing case as failed and the skip as skipped (exit status "
       "${status}):\n${said}")
endif()
file(REMOVE_RECURSE "${dir}")
message(STATUS "CTest counts the failing case as failed, and the skip as skipped")
