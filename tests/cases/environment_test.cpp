// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's ENVIRONMENT: wordlist uses no environment variable. No
// variable changes what it does; and on every path through main, main never
// looks at its environment, nor at its arguments. That no call of main's asks
// for a variable, construction_test.cpp shows of every build.

#include "wordlist.h"

namespace {

using cases::printsTheLine;
using cases::wordlist;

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

// main_guard stands in a launcher's own programs too.
class MainOnEachPath : public testing::TestWithParam<cases::Path> {
protected:
    [[nodiscard]] static harness::Child guarded()
    {
        harness::Child child = cases::guarded(GetParam().run());
        child.env.insert(child.env.end(), kSettings.begin(), kSettings.end());
        child.argv = {"wordlist", "--help", "-v"};
        return child;
    }
};

// main is given an argv and an environment it cannot read, so that one that
// looked at either, for a variable or an option, would die.
TEST_P(MainOnEachPath, NeverReadsItsEnvironmentOrArguments)
{
    HARNESS_REQUIRE(cases::kGuardable, cases::kNoLauncher, GetParam().needs);
    harness::Child child = guarded();
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), harness::endedAs(GetParam().ends));
}

INSTANTIATE_TEST_SUITE_P(Environment, MainOnEachPath, testing::ValuesIn(cases::paths()),
                         harness::rowName);

} // namespace
