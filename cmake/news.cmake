# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The version and its release date, which the first line of NEWS states as
#   wordlist VERSION (YYYY-MM-DD)    VERSION, released on that date
#   wordlist VERSION (unreleased)    VERSION, still in the making
# The build, dist and the checks all read them here.
#
# Included, it defines:
#   wordlist_news(FILE)       sets WORDLIST_VERSION and WORDLIST_RELEASE_DATE,
#                             the date or "unreleased", from FILE, and fails
#                             naming FILE where its first line is neither, or
#                             where the date is no day of the calendar
#   wordlist_news_date(FILE DATE)
#                             dates FILE's unreleased first entry DATE, which
#                             must be a day of the calendar
# Run as a script, it prints "VERSION DATE" of NEWS=FILE on stdout, or, with
# DATE, dates it:
#   cmake -DNEWS=NEWS [-DDATE=YYYY-MM-DD] -P cmake/news.cmake

set(wordlist_news_heading
    "^wordlist ([0-9]+\\.[0-9]+\\.[0-9]+) \\((unreleased|[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")

# wordlist_news_is_a_day(OUT DATE): OUT is TRUE where DATE, YYYY-MM-DD, is a
# day of the Gregorian calendar, and FALSE where it is not, as 2026-13-45 or
# 2100-02-29.
function(wordlist_news_is_a_day out date)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    return()
  endif()
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS 1 OR month GREATER 12 OR day LESS 1)
    return()
  endif()
  set(days 31 28 31 30 31 30 31 31 30 31 30 31)
  math(EXPR index "${month} - 1")
  list(GET days ${index} last)
  math(EXPR by4 "${year} % 4")
  math(EXPR by100 "${year} % 100")
  math(EXPR by400 "${year} % 400")
  if(month EQUAL 2 AND ((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0))
    set(last 29)
  endif()
  if(NOT day GREATER last)
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

function(wordlist_news file)
  file(STRINGS "${file}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "${wordlist_news_heading}")
    message(FATAL_ERROR "${file} must begin with \"wordlist VERSION (YYYY-MM-DD)\" or "
                        "\"wordlist VERSION (unreleased)\", not \"${first}\"")
  endif()
  set(version "${CMAKE_MATCH_1}")
  set(date "${CMAKE_MATCH_2}")
  if(NOT date STREQUAL "unreleased")
    wordlist_news_is_a_day(day "${date}")
    if(NOT day)
      message(FATAL_ERROR "${file} dates wordlist ${version} ${date}, which is no day of the "
                          "calendar: a release date is YYYY-MM-DD")
    endif()
  endif()
  set(WORDLIST_VERSION "${version}" PARENT_SCOPE)
  set(WORDLIST_RELEASE_DATE "${date}" PARENT_SCOPE)
endfunction()

function(wordlist_news_date file date)
  wordlist_news("${file}")
  if(NOT WORDLIST_RELEASE_DATE STREQUAL "unreleased")
    message(FATAL_ERROR "${file}: wordlist ${WORDLIST_VERSION} is dated already, "
                        "${WORDLIST_RELEASE_DATE}")
  endif()
  wordlist_news_is_a_day(day "${date}")
  if(NOT day)
    message(FATAL_ERROR "a release date is YYYY-MM-DD, a day of the calendar, not \"${date}\"")
  endif()
  file(READ "${file}" text)
  string(REGEX REPLACE "^wordlist ([^\n]*) \\(unreleased\\)" "wordlist \\1 (${date})" text
         "${text}")
  file(WRITE "${file}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED NEWS)
    message(FATAL_ERROR "usage: cmake -DNEWS=FILE [-DDATE=YYYY-MM-DD] -P news.cmake")
  endif()
  if(DEFINED DATE)
    wordlist_news_date("${NEWS}" "${DATE}")
  else()
    wordlist_news("${NEWS}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${WORDLIST_VERSION} ${WORDLIST_RELEASE_DATE}")
  endif()
endif()
