# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Every refusal comes before anything is compiled: dist has made no build
# directory.
if(EXISTS "${RunCMake_TEST_COMMAND_WORKING_DIRECTORY}/build")
  string(APPEND RunCMake_TEST_FAILED "dist made ${RunCMake_TEST_COMMAND_WORKING_DIRECTORY}/build "
                                     "before it refused\n")
endif()
