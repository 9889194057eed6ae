# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The refusal names the Debian package that holds the libstdc++.a that g++
# links where nothing hides it.
execute_process(COMMAND g++ -print-file-name=libstdc++.a OUTPUT_VARIABLE library
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REAL_PATH "${library}" library)
execute_process(COMMAND dpkg-query --search "${library}" OUTPUT_VARIABLE owner ERROR_QUIET)
string(REGEX MATCH "^[^:, ]+" package "${owner}")
runcmake_unfold(said "${actual_stderr}")
string(FIND "${said}" "(Debian: ${package})" at)
if(NOT package)
  string(APPEND RunCMake_TEST_FAILED "no Debian package holds ${library}\n")
elseif(at EQUAL -1)
  string(APPEND RunCMake_TEST_FAILED "the refusal does not name ${package}, which holds ${library}\n")
endif()
