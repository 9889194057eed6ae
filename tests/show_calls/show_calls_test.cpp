// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The calls shown on stderr: main as it begins, and then each call of
// getenv(3) and secure_getenv(3), in one write(2), and none before main, or
// a case that relies on them would show less than it says.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::AllOf;
using testing::ElementsAre;

harness::Child probe(const std::vector<std::string>& args)
{
    harness::Child child;
    child.program = HARNESS_PROBE_PATH;
    child.argv = {"probe"};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.env = harness::sanitizerSettings();
    // The probe asks for PROBE_AT_START as it starts, before main.
    child.env.emplace_back("PROBE_AT_START=1");
    child.env.emplace_back("LD_PRELOAD=" SHOW_CALLS_PATH);
    return child;
}

TEST(ShownCalls, AreMainAndThenEachGetenv)
{
    EXPECT_THAT(probe({"getenv", "HOME", "WORDLIST_SEPARATOR"}).run(),
                AllOf(harness::endedAs(harness::exitedWith(0)),
                      harness::stderrWrites(ElementsAre("main\n", "getenv(HOME)\n",
                                                        "getenv(WORDLIST_SEPARATOR)\n"))));
    EXPECT_THAT(probe({"secure-getenv", "TMPDIR"}).run(),
                harness::stderrWrites(ElementsAre("main\n", "secure_getenv(TMPDIR)\n")));
}

TEST(ShownCalls, LeaveOutTheCallsBeforeMain)
{
    EXPECT_THAT(probe({"exit", "3"}).run(), AllOf(harness::endedAs(harness::exitedWith(3)),
                                                  harness::stderrWrites(ElementsAre("main\n"))));
}

} // namespace
