# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# mandoc -Tlint on the page must print nothing, but, on the page of a version
# not yet released, the warning that its date, "unreleased", is no date.
#   cmake -DMANDOC=mandoc -DPAGE=wordlist.1 -P man/lint.cmake
execute_process(COMMAND "${MANDOC}" -Tlint "${PAGE}" OUTPUT_VARIABLE said ERROR_VARIABLE said)
string(REGEX REPLACE
       "[^\n]*: WARNING: cannot parse date, using it verbatim: (TH )?unreleased\n" "" said
       "${said}")
if(NOT said STREQUAL "")
  message(FATAL_ERROR "mandoc -Tlint ${PAGE}:\n${said}")
endif()
