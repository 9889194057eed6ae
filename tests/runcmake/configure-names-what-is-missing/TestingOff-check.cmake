# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Configured without GoogleTest, the program builds, in the configuration
# under test where the generator builds several, and prints the line.
set(config "")
if(NOT "$ENV{WORDLIST_CONFIG}" STREQUAL "")
  set(config --config "$ENV{WORDLIST_CONFIG}")
endif()
set(stage "${RunCMake_TEST_BINARY_DIR}/stage")
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${RunCMake_TEST_BINARY_DIR}" ${config}
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(built EQUAL 0)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${RunCMake_TEST_BINARY_DIR}" ${config}
                          --prefix "${stage}"
                  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
endif()
if(NOT built EQUAL 0)
  set(RunCMake_TEST_FAILED "the build or its install failed: ${log}")
  return()
endif()
# Compared byte for byte, in files: CMake's own reading of a command's
# output takes a carriage return and a line feed for a line feed.
execute_process(COMMAND "${stage}/bin/wordlist" RESULT_VARIABLE status
                OUTPUT_FILE "${stage}/stdout" ERROR_FILE "${stage}/stderr" TIMEOUT 10)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${stage}/stdout"
                        "${WORDLIST_SOURCE_DIR}/tests/cases/line.txt" RESULT_VARIABLE differs)
file(SIZE "${stage}/stderr" errors)
if(NOT status EQUAL 0 OR NOT differs EQUAL 0 OR NOT errors EQUAL 0)
  file(READ "${stage}/stdout" line HEX)
  set(RunCMake_TEST_FAILED "wordlist: status ${status}, stdout in hexadecimal '${line}', "
                           "${errors} bytes on stderr")
endif()
