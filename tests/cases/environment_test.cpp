// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's ENVIRONMENT: wordlist uses no environment variable. No
// variable changes what it does, none is asked for once main has begun, and
// main never looks at its environment, nor at its arguments.

#include "wordlist.h"

namespace {

using cases::printsTheLine;
using cases::wordlist;
using testing::AllOf;
using testing::ElementsAre;

struct Environment {
    const char* name;
    std::vector<std::string> env; // added to the sanitizer settings
};

class EveryVariable : public testing::TestWithParam<Environment> {};

TEST_P(EveryVariable, IsIgnored)
{
    harness::Child child = wordlist();
    child.env.insert(child.env.end(), GetParam().env.begin(), GetParam().env.end());
    EXPECT_THAT(child.run(), printsTheLine());
}

INSTANTIATE_TEST_SUITE_P(
    Environment, EveryVariable,
    testing::Values(Environment{"Locale", {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8"}},
                    Environment{"PosixlyCorrect", {"POSIXLY_CORRECT=1"}},
                    Environment{"Junk", {"=", "NOEQUALS", "WORDLIST=five, six"}},
                    Environment{"Settings",
                                {"WORDLIST_SEPARATOR=;", "WORDLIST_OPTIONS=--version", "COLUMNS=5",
                                 "TERM=dumb", "NO_COLOR=1"}}),
    harness::rowName);

const std::vector<std::string> kSettings = {"WORDLIST_SEPARATOR=;", "POSIXLY_CORRECT=1",
                                            "LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8", "HOME=/"};

harness::Child guardedWithSettings()
{
    harness::Child child = cases::guarded(wordlist());
    child.env.insert(child.env.end(), kSettings.begin(), kSettings.end());
    return child;
}

// A variable it asked for could change what it does. main_guard shows the
// calls of a launcher's own programs too.
TEST(Environment, NoVariableIsAskedForOnceMainRuns)
{
    HARNESS_REQUIRE(cases::kDynamicProgram, cases::kNoLauncher);
    EXPECT_THAT(guardedWithSettings().run(), harness::stderrWrites(ElementsAre("main\n")));
}

// main is given an argv and an environment it cannot read, so that one that
// looked at either, for a variable or an option, would die.
TEST(Environment, MainNeverReadsItsEnvironmentOrArguments)
{
    HARNESS_REQUIRE(cases::kDynamicProgram, cases::kNoLauncher);
    harness::Child child = guardedWithSettings();
    child.argv = {"wordlist", "--help", "-v"};
    EXPECT_THAT(child.run(), AllOf(harness::endedAs(harness::exitedWith(0)),
                                   harness::wroteOnStdout(std::string(cases::kLine))));
}

} // namespace
