# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The test a-failing-case-is-never-a-skip: CTest, running the verdict demo's
# cases as it runs the suite's, counts the case that fails while its child
# writes the skip marker as failed, and the case that skips as skipped.
#   cmake -DDEMO=PATH -DBINARY_DIR=DIR -DGENERATOR=G -P check.cmake
file(REMOVE_RECURSE "${BINARY_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${BINARY_DIR}"
                        -G "${GENERATOR}" "-DDEMO=${DEMO}"
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the verdict project does not configure:\n${said}")
endif()
get_filename_component(bin "${CMAKE_COMMAND}" DIRECTORY)
execute_process(COMMAND "${bin}/ctest" WORKING_DIRECTORY "${BINARY_DIR}" TIMEOUT 300
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
if(status EQUAL 0
   OR NOT said MATCHES "Verdict\\.FailsPrintingTheSkipMarker [.]*\\*\\*\\*Failed"
   OR NOT said MATCHES "Verdict\\.Skips [.]*\\*\\*\\*Skipped"
   OR NOT said MATCHES "50% tests passed, 1 tests failed out of 2")
  message(FATAL_ERROR "CTest did not count the failing case as failed and the skip as "
                      "skipped (exit status ${status}):\n${said}")
endif()
message(STATUS "CTest counts the failing case as failed, and the skip as skipped")
