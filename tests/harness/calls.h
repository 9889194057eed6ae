// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The system calls of x86_64 by name, as the kernel headers that this
// toolchain compiles with name them (call_names.cmake reads them at
// configure), for what the harness says of a call.

#ifndef WORDLIST_TESTS_HARNESS_CALLS_H
#define WORDLIST_TESTS_HARNESS_CALLS_H

#include <string>
#include <vector>

namespace harness::calls {

// close_range, which glibc 2.31 (Debian 11) does not name.
constexpr long kCloseRange = 436;

// The name of the call number, or "" where the headers name none.
std::string name(long number);
// Every number the headers name, in order.
const std::vector<long>& numbers();

// Where a call of number names a file by its path, the argument that holds
// the path, or -1: what the harness shows of the calls that open or look at
// a file, and of execve.
int pathAt(long number);

} // namespace harness::calls

#endif
