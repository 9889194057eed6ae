# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The manual page's date is NEWS's, and configure refuses a heading that
# dates no day: each case configures a copy of the project whose NEWS begins
# with another heading, and reads the page's .TH line or the refusal.
include(${CMAKE_CURRENT_LIST_DIR}/../RunCMake.cmake)

# news_case(CASE HEADING [TH]): the project, but for NEWS, configured without
# its tests; where TH is given, the page's .TH line must be TH (page-th.cmake).
function(news_case case heading)
  if(ARGC GREATER 2)
    set(expected_th "${ARGV2}")
    set(RunCMake_TEST_CHECK "${RunCMake_SOURCE_DIR}/page-th.cmake")
  endif()
  set(RunCMake_TEST_SOURCE_DIR "${RunCMake_BINARY_DIR}/${case}-source")
  file(REMOVE_RECURSE "${RunCMake_TEST_SOURCE_DIR}")
  file(MAKE_DIRECTORY "${RunCMake_TEST_SOURCE_DIR}")
  foreach(part CMakeLists.txt main.cpp LICENSE cmake man)
    file(COPY "${WORDLIST_SOURCE_DIR}/${part}" DESTINATION "${RunCMake_TEST_SOURCE_DIR}")
  endforeach()
  file(WRITE "${RunCMake_TEST_SOURCE_DIR}/NEWS" "${heading}\n\nWhat changed.\n")
  run_cmake(${case} -DBUILD_TESTING=OFF)
endfunction()

news_case(Dated "wordlist 2.3.4 (2001-02-03)"
          ".TH WORDLIST 1 2001-02-03 \"wordlist 2.3.4\" \"User Commands\"")
news_case(Unreleased "wordlist 2.3.5 (unreleased)"
          ".TH WORDLIST 1 unreleased \"wordlist 2.3.5\" \"User Commands\"")
news_case(NoHeading "What changed.")
news_case(UndatedHeading "wordlist 2.3.6")
# A date is a day of the calendar: a month of twelve, a month's days, and
# February's 29th only in a leap year, every fourth but for the centuries
# that 400 does not divide.
news_case(NoMonth "wordlist 2.3.7 (2026-13-45)")
news_case(NoDayOfApril "wordlist 2.3.8 (2026-04-31)")
news_case(NotALeapYear "wordlist 2.3.9 (2100-02-29)")
news_case(LeapDay "wordlist 2.4.0 (2000-02-29)"
          ".TH WORDLIST 1 2000-02-29 \"wordlist 2.4.0\" \"User Commands\"")
run_cmake_finish()
