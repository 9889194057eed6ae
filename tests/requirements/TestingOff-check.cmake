# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Configured without GoogleTest, the program builds and prints the line.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${RunCMake_TEST_BINARY_DIR}"
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT built EQUAL 0)
  set(RunCMake_TEST_FAILED "the build failed: ${log}")
  return()
endif()
execute_process(COMMAND "${RunCMake_TEST_BINARY_DIR}/wordlist" RESULT_VARIABLE status
                OUTPUT_VARIABLE line ERROR_VARIABLE err TIMEOUT 10)
file(READ "${WORDLIST_SOURCE_DIR}/tests/cases/line.txt" expected)
if(NOT status EQUAL 0 OR NOT line STREQUAL expected OR NOT err STREQUAL "")
  set(RunCMake_TEST_FAILED "wordlist: status ${status}, stdout '${line}', stderr '${err}'")
endif()
