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
#                             naming FILE where its first line is neither
#   wordlist_news_date(FILE DATE)
#                             dates FILE's unreleased first entry DATE
# Run as a script, it prints "VERSION DATE" of NEWS=FILE on stdout, or, with
# DATE, dates it:
#   cmake -DNEWS=NEWS [-DDATE=YYYY-MM-DD] -P cmake/news.cmake

set(wordlist_news_heading
    "^wordlist ([0-9]+\\.[0-9]+\\.[0-9]+) \\((unreleased|[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")

function(wordlist_news file)
  file(STRINGS "${file}" first LIMIT_COUNT 1)
  if(NOT first MATCHES "${wordlist_news_heading}")
    message(FATAL_ERROR "${file} must begin with \"wordlist VERSION (YYYY-MM-DD)\" or "
                        "\"wordlist VERSION (unreleased)\", not \"${first}\"")
  endif()
  set(WORDLIST_VERSION "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(WORDLIST_RELEASE_DATE "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

function(wordlist_news_date file date)
  wordlist_news("${file}")
  if(NOT WORDLIST_RELEASE_DATE STREQUAL "unreleased")
    message(FATAL_ERROR "${file}: wordlist ${WORDLIST_VERSION} is dated already, "
                        "${WORDLIST_RELEASE_DATE}")
  endif()
  if(NOT date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "a release date is YYYY-MM-DD, not \"${date}\"")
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
