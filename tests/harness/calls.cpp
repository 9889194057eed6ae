// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "calls.h"

#include <sys/syscall.h>

#include <algorithm>
#include <utility>

namespace harness::calls {

namespace {

struct Named {
    long number;
    const char* name;
};

// {number, "name"}, in order of number: made by call_names.cmake.
constexpr Named kNamed[] = {
#include "call_names.inc"
};

} // namespace

std::string name(long number)
{
    // The binary search holds only while kNamed stays sorted by number. It gives the first entry
    // not below number, which may be a larger one: in a table with 435 and 437 but no 436, a
    // search for 436 lands on 437.
    const auto* found =
        std::lower_bound(std::begin(kNamed), std::end(kNamed), number,
                         [](const Named& named, long wanted) { return named.number < wanted; });
    // The end is tested first, as a number above the last entry leaves nothing to dereference.
    return found != std::end(kNamed) && found->number == number ? found->name : "";
}

const std::vector<long>& numbers()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // good.
    static const std::vector<long> all = [] {
        std::vector<long> each;
        for (const Named& named : kNamed) {
            each.push_back(named.number);
        }
        return each;
    }();
    return all;
}

int pathAt(long number)
{
    // The *at calls take a directory descriptor first, so their path is argument 1. For a rename
    // this is the old path only.
    static const std::pair<long, int> kPaths[] = {
        {SYS_open, 0},       {SYS_openat, 1},     {437, 1}, // openat2
        {SYS_access, 0},     {SYS_faccessat, 1},  {439, 1}, // faccessat2
        {SYS_readlink, 0},   {SYS_readlinkat, 1}, {SYS_stat, 0},     {SYS_lstat, 0},
        {SYS_newfstatat, 1}, {SYS_statx, 1},      {SYS_execve, 0},   {SYS_execveat, 1},
        {SYS_creat, 0},      {SYS_unlink, 0},     {SYS_unlinkat, 1}, {SYS_mkdir, 0},
        {SYS_mkdirat, 1},    {SYS_rename, 0},     {SYS_renameat, 1}, {SYS_renameat2, 1},
        {SYS_chdir, 0},      {SYS_truncate, 0},
    };
    for (const auto& [call, at] : kPaths) {
        if (call == number) {
            return at;
        }
    }
    // 0 is a real position, so callers must test for a negative result.
    return -1;
}

} // namespace harness::calls
