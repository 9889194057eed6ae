# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The check of a case that news_case gives a .TH line: the page has it.
set(page "${RunCMake_TEST_BINARY_DIR}/man/wordlist.1")
if(NOT EXISTS "${page}")
  string(APPEND RunCMake_TEST_FAILED "no manual page")
  return()
endif()
file(STRINGS "${page}" th REGEX "^\\.TH ")
if(NOT th STREQUAL "${expected_th}")
  string(APPEND RunCMake_TEST_FAILED "the page says: ${th}")
endif()
