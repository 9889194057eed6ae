// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the cases share: their matchers accept a run that did as they say,
// and reject one that differs from it in any one thing they look at; and the
// locale they take for a translating one translates.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

using harness::Result;

// One row of a suite: spoil edits an accepted result in place, and name labels the row.
struct Wrong {
    const char* name;
    void (*spoil)(Result& result);
};

void anotherStatus(Result& r)
{
    // Counting up from the outcome's own code lets both suites share this: 0 becomes 1 for the
    // printed line, and 1 becomes 2 for the write error.
    r.outcome = harness::exitedWith(r.outcome.code + 1);
}

void killedBySignal(Result& r)
{
    r.outcome = harness::killedBy(SIGPIPE);
}

void streamsChanged(Result& r)
{
    r.changed = "stdout's status flags 0x801, before 0x1; ";
}

Result printedTheLine()
{
    Result result;
    result.outcome = harness::exitedWith(0);
    result.out = std::string(cases::kLine);
    return result;
}

class ThePrintsTheLineMatcher : public testing::TestWithParam<Wrong> {};

TEST_P(ThePrintsTheLineMatcher, RejectsARunThatDiffersInOneThing)
{
    // The unspoiled result has to match first; otherwise a matcher that rejects everything would
    // pass each row.
    ASSERT_TRUE(testing::Matches(cases::printsTheLine())(printedTheLine()));
    Result wrong = printedTheLine();
    GetParam().spoil(wrong);
    EXPECT_FALSE(testing::Matches(cases::printsTheLine())(wrong)) << wrong;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThePrintsTheLineMatcher,
    testing::Values(Wrong{"AnotherStatus", anotherStatus}, Wrong{"KilledBySignal", killedBySignal},
                    Wrong{"AnotherLine", [](Result& r) { r.out = "four, three, two\n"; }},
                    Wrong{"SomethingOnStderr", [](Result& r) { r.err = "x"; }},
                    Wrong{"StreamsChanged", streamsChanged}),
    harness::rowName);

Result reportedTheWriteError()
{
    Result result;
    result.outcome = harness::exitedWith(1);
    result.errWrites = {cases::writeError(ENOSPC)};
    // err repeats the single write, so the two views of stderr agree before a row spoils one of
    // them.
    result.err = result.errWrites.front();
    return result;
}

class TheReportsMatcher : public testing::TestWithParam<Wrong> {};

TEST_P(TheReportsMatcher, RejectsARunThatDiffersInOneThing)
{
    const auto matcher = cases::reports(cases::writeError(ENOSPC));
    ASSERT_TRUE(testing::Matches(matcher)(reportedTheWriteError()));
    Result wrong = reportedTheWriteError();
    GetParam().spoil(wrong);
    EXPECT_FALSE(testing::Matches(matcher)(wrong)) << wrong;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TheReportsMatcher,
    testing::Values(Wrong{"AnotherStatus", anotherStatus}, Wrong{"KilledBySignal", killedBySignal},
                    Wrong{"AnotherMessage",
                          [](Result& r) { r.errWrites = {cases::writeError(EIO)}; }},
                    Wrong{"MessageInTwoWrites",
                          [](Result& r) {
                              r.errWrites = {"wordlist: ", r.errWrites.front().substr(10)};
                          }},
                    Wrong{"NoMessage", [](Result& r) { r.errWrites.clear(); }},
                    Wrong{"AnExtraWrite",
                          [](Result& r) {
                              r.errWrites.emplace_back("x");
                              r.err += "x";
                          }},
                    Wrong{"StreamsChanged", streamsChanged}),
    harness::rowName);

harness::Call call(long number, std::array<std::uint64_t, 6> args = {0x7ff0, 0x1000, 3, 4, 5, 6})
{
    harness::Call made;
    made.number = number;
    made.args = args;
    return made;
}

// Whatever its number: the design's calls on the free store and the exit
// need no argument of theirs to be right, and every other has one that is
// not, or is no call of the design's at all.
TEST(Cases, TheCheckOfTheCallsNamesEveryCallTheDesignDoesNotNeed)
{
    for (long number = 0; number < 1024; ++number) {
        Result result;
        result.calls = {call(number)};
        const bool needed = number == SYS_brk || number == SYS_munmap || number == SYS_exit_group;
        EXPECT_EQ(cases::unneededCalls(result).empty(), needed) << "call " << number;
    }
    Result otherAbi;
    otherAbi.calls = {call(SYS_brk)};
    otherAbi.calls.front().native = false;
    EXPECT_THAT(cases::unneededCalls(otherAbi), testing::SizeIs(1));
}

TEST(Cases, TheCheckOfTheCallsAllowsAsManyOfACallAsTheReferenceMade)
{
    Result result;
    result.referenceCalls = {call(SYS_openat), call(SYS_openat), call(SYS_write, {1, 0, 22})};
    result.calls = {call(SYS_openat), call(SYS_openat)};
    EXPECT_THAT(cases::unneededCalls(result), testing::IsEmpty());
    result.calls.push_back(call(SYS_openat));
    EXPECT_THAT(cases::unneededCalls(result), testing::SizeIs(1));
    // The reference's own write of the line allows no other write.
    result.calls = {call(SYS_write, {0, 0, 1})};
    EXPECT_THAT(cases::unneededCalls(result), testing::SizeIs(1));
}

// Before the line, the descriptor of a closed stdout may be a library's
// that the loader opened and closes.
TEST(Cases, TheCheckOfTheCallsAllowsNoCallOnStdoutOnceItsClosed)
{
    Result result;
    result.referenceCalls = {call(SYS_close, {3})};
    result.calls = {call(SYS_close, {1}), call(SYS_write, {1, 0, 22}), call(SYS_close, {1}),
                    call(SYS_write, {2, 0, 30})};
    EXPECT_THAT(cases::unneededCalls(result), testing::IsEmpty());
    result.calls.push_back(call(SYS_write, {1, 0, 22}));
    result.calls.push_back(call(SYS_newfstatat, {1, 0, 0, AT_EMPTY_PATH}));
    EXPECT_THAT(cases::unneededCalls(result),
                testing::ElementsAre(testing::EndsWith(", once stdout was closed"),
                                     testing::EndsWith(", once stdout was closed")));
}

// The stand-in sets its locale from its environment and says strerror's
// reason, which the C library translates.
TEST(Cases, TheTranslatingLocaleTranslates)
{
    HARNESS_REQUIRE(cases::kTranslatingLocale);
    harness::Child child = cases::inTranslatingLocale(cases::wordlist());
    // Only the program, its arguments and the launcher are replaced; the rest of what
    // inTranslatingLocale set up stays on the child.
    child.program = HARNESS_STAND_IN_PATH;
    child.argv = {"stand_in", "strerror"};
    child.launcher.clear();
    const Result result = child.run();
    // A run that failed and printed nothing would also pass the inequality below, so its status is
    // checked too.
    EXPECT_THAT(result, harness::endedAs(harness::exitedWith(0)));
    // The line feed matters: without it, an untranslated reason that ends in one would still count
    // as different.
    EXPECT_NE(result.out, std::string(std::strerror(ENOSPC)) + "\n") << result;
}

} // namespace
