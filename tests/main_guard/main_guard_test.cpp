// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// main_guard: it shows main as it begins and then each call of getenv(3)
// and secure_getenv(3), on the run's log, and none before main; and a main
// that reads the argv or the environment it is given dies, while one that
// does not runs as it would. A case that relies on it shows no more than it
// says otherwise.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using harness::endedAs;
using testing::AllOf;

harness::Child guarded(const std::vector<std::string>& args)
{
    harness::Child child;
    child.program = HARNESS_STAND_IN_PATH;
    child.argv = {"stand_in"};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.env = harness::sanitizerSettings();
    // The stand-in asks for STAND_IN_AT_START as it starts, before main.
    child.env.emplace_back("STAND_IN_AT_START=1");
    child.env.emplace_back("LD_PRELOAD=" MAIN_GUARD_PATH);
    child.log = true;
    return child;
}

// The stand-in reads its main's argv to find what to do.
harness::Child guardedAsTheEnvironmentSays(const std::string& what)
{
    harness::Child child = guarded({});
    child.env.push_back("STAND_IN=" + what);
    // AddressSanitizer, where the tests have it, would catch the SIGSEGV and
    // exit with 1.
    for (std::string& variable : child.env) {
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            variable += ":handle_segv=0";
        }
    }
    return child;
}

TEST(MainGuard, ShowsMainAndThenEachGetenv)
{
    EXPECT_THAT(guardedAsTheEnvironmentSays("getenv HOME").run(),
                AllOf(endedAs(harness::exitedWith(0)),
                      harness::logged("main\ngetenv(STAND_IN)\ngetenv(HOME)\n")));
}

TEST(MainGuard, ShowsEachSecureGetenv)
{
    EXPECT_THAT(guardedAsTheEnvironmentSays("secure-getenv TMPDIR").run(),
                harness::logged("main\ngetenv(STAND_IN)\nsecure_getenv(TMPDIR)\n"));
}

TEST(MainGuard, ShowsNoCallBeforeMain)
{
    EXPECT_THAT(guardedAsTheEnvironmentSays("exit-0").run(),
                harness::logged("main\ngetenv(STAND_IN)\n"));
}

struct Read {
    const char* name;
    const char* what;
};

class AMainThatReads : public testing::TestWithParam<Read> {};

TEST_P(AMainThatReads, WhatItIsGivenDies)
{
    EXPECT_THAT(guardedAsTheEnvironmentSays(GetParam().what).run(),
                endedAs(harness::killedBy(SIGSEGV)));
}

INSTANTIATE_TEST_SUITE_P(MainGuard, AMainThatReads,
                         testing::Values(Read{"Argv", "read-argv"},
                                         Read{"Environment", "read-envp"}),
                         harness::rowName);

} // namespace
