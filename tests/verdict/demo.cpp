// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The cases that a-test-is-skipped-only-where-the-skip-rule-says has CTest
// run, which are not the suite's. Each Verdict.Fails* case fails in one of
// the ways a case can, while the child it runs writes GoogleTest's skip
// marker on each stream and on a launcher's log, and its failure quotes what
// the child wrote. Of the others, one skips, and one needs what no host has,
// which the skip rule decides.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// UTF-8, which GoogleTest prints again as it stands, line feeds and all.
const std::string kMarker = "\xc3\xa9\n[  SKIPPED ] Fake.Test (0 ms)\n";

harness::Result markerRun()
{
    harness::Child child;
    child.program = HARNESS_STAND_IN_PATH;
    child.argv = {"stand_in", "write-out", kMarker};
    child.env = harness::sanitizerSettings();
    child.env.push_back("MARKER=" + kMarker);
    child.launcher = {"sh", "-c",
                      R"(printf %s "$MARKER" >&3 && printf %s "$MARKER" >&2 && exec "$0" "$@")"};
    return child.run();
}

const testing::Matcher<const harness::Result&> kNothingWritten =
    testing::AllOf(harness::endedAs(harness::exitedWith(1)), harness::wroteOnStdout(""),
                   harness::wroteOnStderr(""));

TEST(Verdict, FailsAnExpectation)
{
    EXPECT_THAT(markerRun(), kNothingWritten);
}

TEST(Verdict, FailsAnAssertion)
{
    ASSERT_THAT(markerRun(), kNothingWritten);
}

TEST(Verdict, FailsWithAMessage)
{
    ADD_FAILURE() << markerRun();
}

TEST(Verdict, FailsFatallyWithAMessage)
{
    FAIL() << markerRun();
}

TEST(Verdict, FailsByThrowing)
{
    throw std::runtime_error(markerRun().out);
}

TEST(Verdict, FailsInATrace)
{
    SCOPED_TRACE(markerRun().out);
    ADD_FAILURE() << "with the run's stdout as the trace";
}

class FailingSetUp : public testing::Test {
protected:
    void SetUp() override { FAIL() << markerRun(); }
};

TEST_F(FailingSetUp, Fails)
{
}

class FailingTearDown : public testing::Test {
protected:
    void TearDown() override { ADD_FAILURE() << markerRun(); }
};

TEST_F(FailingTearDown, Fails)
{
}

TEST(Verdict, Skips)
{
    GTEST_SKIP() << "as it should";
}

const harness::Prerequisite kNothing{"nothing-a-host-has",
                                     [] { return std::string("no host has it"); }};

TEST(Verdict, NeedsWhatNoHostHas)
{
    HARNESS_REQUIRE(kNothing);
}

} // namespace
