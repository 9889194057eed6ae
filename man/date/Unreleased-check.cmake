# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

set(page "${RunCMake_TEST_BINARY_DIR}/man/wordlist.1")
if(NOT EXISTS "${page}")
  string(APPEND RunCMake_TEST_FAILED "no manual page")
  return()
endif()
file(STRINGS "${page}" th REGEX "^\\.TH ")
if(NOT th STREQUAL ".TH WORDLIST 1 unreleased \"wordlist 2.3.5\" \"User Commands\"")
  set(RunCMake_TEST_FAILED "the page says: ${th}")
endif()
