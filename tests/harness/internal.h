// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the harness's own sources share, and no case uses.

#ifndef WORDLIST_TESTS_HARNESS_INTERNAL_H
#define WORDLIST_TESTS_HARNESS_INTERNAL_H

#include <cerrno>
#include <string>
#include <system_error>

namespace harness::internal {

[[noreturn]] inline void fail(int error, const std::string& what)
{
    throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] inline void fail(const std::string& what)
{
    fail(errno, what);
}

inline int checked(int result, const char* what)
{
    if (result < 0) {
        fail(what);
    }
    return result;
}

// Everything readable from fd from its current offset up to its end, or, on
// a descriptor that is not a regular file, until a read would wait.
std::string drain(int fd);

} // namespace harness::internal

#endif
