# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Makes the release of the commit checked out here:
#   cmake [-DOUTPUT_DIR=DIR] -P dist.cmake
# RELEASING.md says what it makes, and when it refuses.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/release/dist.cmake")
