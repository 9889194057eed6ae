// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What a case needs: a prerequisite is probed once, the first unmet one
// gives the reason, and a run's needs are those of its sinks and calls.
// Whether a case that needs an unmet one skips or fails, as
// WORDLIST_EXPECTED_SKIPS says, the verdict demo shows through CTest.

#include "stand_in_child.h"

namespace {

using harness::Child;
using harness::Prerequisite;
using harness::Sink;
using self::standIn;
using testing::ElementsAre;

int probes = 0;

TEST(Prerequisites, AreProbedOnce)
{
    const Prerequisite counted{"counted", [] {
                                   ++probes;
                                   return std::string("unmet");
                               }};
    EXPECT_EQ(counted.unmet(), "unmet");
    EXPECT_EQ(counted.unmet(), "unmet");
    EXPECT_EQ(probes, 1);
}

TEST(Prerequisites, TheFirstUnmetGivesTheReason)
{
    const Prerequisite met{"met", [] { return std::string(); }};
    const Prerequisite first{"first", [] { return std::string("the first is missing"); }};
    const Prerequisite second{"second", [] { return std::string("the second is missing"); }};
    EXPECT_FALSE(harness::unmetOf(met));
    EXPECT_EQ(harness::unmetOf(met, first, second).reason, "needs first: the first is missing");
}

TEST(Prerequisites, OfARunAreThoseOfItsSinksAndCalls)
{
    Child child = standIn({});
    EXPECT_THAT(child.needs(), ElementsAre());
    child.err = Sink::terminal();
    child.traced = true;
    EXPECT_THAT(child.needs(), ElementsAre(&harness::kPseudoTerminal, &harness::kSupervision));
    child.traced = false;
    child.answers = {harness::failingWrites(1, EIO)};
    EXPECT_THAT(child.needs(), ElementsAre(&harness::kPseudoTerminal, &harness::kSupervision));
}

} // namespace
