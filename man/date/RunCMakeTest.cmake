# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The manual page's date is NEWS's: each case configures a copy of the
# project whose NEWS begins with another heading, and reads the page's .TH
# line.
include(${CMAKE_CURRENT_LIST_DIR}/../../tests/runcmake/RunCMake.cmake)

# news_case(CASE HEADING): the project, but for NEWS, configured without its
# tests; the page's .TH line is then in th.
function(news_case case heading)
  set(RunCMake_TEST_SOURCE_DIR "${RunCMake_BINARY_DIR}/${case}-source")
  file(REMOVE_RECURSE "${RunCMake_TEST_SOURCE_DIR}")
  file(MAKE_DIRECTORY "${RunCMake_TEST_SOURCE_DIR}")
  foreach(part CMakeLists.txt main.cpp LICENSE cmake man)
    file(COPY "${WORDLIST_SOURCE_DIR}/${part}" DESTINATION "${RunCMake_TEST_SOURCE_DIR}")
  endforeach()
  file(WRITE "${RunCMake_TEST_SOURCE_DIR}/NEWS" "${heading}\n\nWhat changed.\n")
  run_cmake(${case} -DBUILD_TESTING=OFF)
endfunction()

news_case(Dated "wordlist 2.3.4 (2001-02-03)")
news_case(Unreleased "wordlist 2.3.5 (unreleased)")
news_case(NoHeading "What changed.")
news_case(UndatedHeading "wordlist 2.3.6")
run_cmake_finish()
