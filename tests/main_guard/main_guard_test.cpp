// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// main_guard: it shows main as it begins on the run's log, and nothing
// before; and a main that reads the argv or the environment it is given
// dies, while one that does not runs as it would.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using harness::endedAs;
using testing::AllOf;

// The stand-in, with main_guard, doing as STAND_IN says; its static
// initialisation runs before main.
harness::Child guarded(const std::string& what)
{
    harness::Child child;
    child.program = HARNESS_STAND_IN_PATH;
    child.argv = {"stand_in"};
    child.env = harness::sanitizerSettings();
    child.env.push_back("STAND_IN=" + what);
    child.env.emplace_back("LD_PRELOAD=" MAIN_GUARD_PATH);
    // AddressSanitizer, where the tests have it, would catch the SIGSEGV and
    // exit with 1.
    const auto asan = std::find_if(child.env.begin(), child.env.end(), [](const std::string& v) {
        return v.rfind("ASAN_OPTIONS=", 0) == 0;
    });
    if (asan == child.env.end()) {
        child.env.emplace_back("ASAN_OPTIONS=handle_segv=0");
    } else {
        *asan += ":handle_segv=0";
    }
    child.log = true;
    return child;
}

TEST(MainGuard, ShowsMainAsItBeginsAndNothingBefore)
{
    EXPECT_THAT(guarded("exit-0").run(),
                AllOf(endedAs(harness::exitedWith(0)), harness::logged("main\n")));
}

struct Read {
    const char* name;
    const char* what;
};

class AMainThatReads : public testing::TestWithParam<Read> {};

TEST_P(AMainThatReads, WhatItIsGivenDies)
{
    EXPECT_THAT(guarded(GetParam().what).run(), endedAs(harness::killedBy(SIGSEGV)));
}

INSTANTIATE_TEST_SUITE_P(MainGuard, AMainThatReads,
                         testing::Values(Read{"Argv", "read-argv"},
                                         Read{"Environment", "read-envp"}),
                         harness::rowName);

} // namespace
