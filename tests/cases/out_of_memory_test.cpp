// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Running out of memory: reported as "wordlist: out of memory" with status 1
// and nothing on stdout, at each node; the nodes are the only allocations;
// and no run under an address-space limit ends otherwise.

#include "wordlist.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <iostream>

namespace {

using cases::failingNew;
using cases::failingNewUnavailable;
using cases::kOutOfMemory;
using cases::printsTheLine;
using cases::reports;
using harness::Result;
using harness::wroteOnStdout;
using testing::AllOf;

class ExhaustedAtNode : public testing::TestWithParam<unsigned> {};

TEST_P(ExhaustedAtNode, IsReportedAndNothingIsWritten)
{
    if (!failingNewUnavailable().empty()) {
        GTEST_SKIP() << failingNewUnavailable();
    }
    EXPECT_THAT(failingNew(GetParam()).run(), AllOf(reports(kOutOfMemory), wroteOnStdout("")));
}

INSTANTIATE_TEST_SUITE_P(Nodes, ExhaustedAtNode, testing::Values(1U, 2U, 3U, 4U),
                         testing::PrintToStringParamName());

TEST(FreeStore, ExhaustedOnceTheNodesAreMadeChangesNothing)
{
    if (!failingNewUnavailable().empty()) {
        GTEST_SKIP() << failingNewUnavailable();
    }
    // The four nodes are the program's only operator new calls.
    EXPECT_THAT(failingNew(5).run(), printsTheLine());
}

TEST(TranslatingLocale, LeavesOutOfMemoryInEnglish)
{
    if (!failingNewUnavailable().empty()) {
        GTEST_SKIP() << failingNewUnavailable();
    }
    const std::string locale = cases::translatingLocale();
    if (locale.empty()) {
        GTEST_SKIP() << cases::kNoTranslatingLocale;
    }
    EXPECT_THAT(cases::inLocale(failingNew(1), locale).run(), reports(kOutOfMemory));
}

// How a run under an address-space limit ended. The runs show "main" on
// stderr as main begins (cases::showingCalls), so that an ending before main
// is told from one after.
enum class Ending { KilledEarly, LoaderFailed, OutOfMemory, Line, Other };

const std::string kMainBegins = "main\n";

// Before main, the dynamic loader exits with status 127 and says why on
// stderr; under the lowest limits the kernel cannot map the program, or, a
// little higher, the loader dies by SIGSEGV at its first allocation, both
// silently, which count as KilledEarly, but only below the limits where the
// loader has once said why. Neither writes on stdout. Once main has begun,
// the run prints the line, or says it ran out of memory.
Ending ending(const Result& result, bool loaderHasSaid)
{
    using Writes = std::vector<std::string>;
    if (result.outcome == harness::exitedWith(0) && result.out == cases::kLine &&
        result.errWrites == Writes{kMainBegins}) {
        return Ending::Line;
    }
    if (result.outcome == harness::exitedWith(1) && result.out.empty() &&
        result.errWrites == Writes{kMainBegins, std::string(kOutOfMemory)}) {
        return Ending::OutOfMemory;
    }
    if (!result.out.empty() ||
        std::count(result.errWrites.begin(), result.errWrites.end(), kMainBegins) > 0) {
        return Ending::Other;
    }
    if (result.outcome == harness::exitedWith(127) && !result.err.empty()) {
        return Ending::LoaderFailed;
    }
    const bool killed = result.outcome == harness::killedBy(SIGSEGV) ||
                        result.outcome == harness::killedBy(SIGKILL);
    const bool notStarted = result.outcome.kind == harness::Outcome::Kind::NotStarted;
    if (!loaderHasSaid && result.err.empty() && (killed || notStarted)) {
        return Ending::KilledEarly;
    }
    return Ending::Other;
}

// How many runs of the sweep ended each way, in words.
std::string describe(const std::array<unsigned, 4>& runs)
{
    const auto count = [&runs](Ending ended) {
        return std::to_string(runs.at(static_cast<std::size_t>(ended)));
    };
    return "runs: " + count(Ending::KilledEarly) +
           " killed before the loader could report (not mapped, or the loader crashed), " +
           count(Ending::LoaderFailed) + " failed in the loader, " + count(Ending::OutOfMemory) +
           " out of memory, " + count(Ending::Line) + " printed the line";
}

// Why the sweep cannot tell the program's faults from its start-up's, or "".
std::string sweepUnavailable()
{
    if (cases::linkedStatically()) {
        return "a static binary never reaches main under a low limit: it exits 127 or dies by "
               "SIGSEGV in the C library's start-up, also above limits where it exits 127, and "
               "cannot show that main has begun";
    }
    if (harness::kAddressSanitizer) {
        return "AddressSanitizer cannot reserve its shadow memory under a low limit";
    }
    return cases::underLauncher("which needs memory of its own, so that the limits fall "
                                "elsewhere in the program's start-up");
}

// Runs the program under address-space limits that rise in 8 KiB steps, from
// too little for the kernel to map it, through the limits where the dynamic
// loader fails and then those where main runs out of memory, to enough to
// print the line 16 times in a row. No run may end otherwise. The limits stay
// below the inherited hard limit: where that is too low to reach the end, the
// test skips.
TEST(AddressSpaceLimit, NoRunEndsOtherwise)
{
    if (const std::string why = sweepUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    constexpr rlim_t kStep = 8 << 10;
    constexpr rlim_t kMost = rlim_t{256} << 20;
    std::array<unsigned, 4> runs{}; // by Ending, but for Other
    const auto count = [&runs](Ending ended) -> unsigned& {
        return runs.at(static_cast<std::size_t>(ended));
    };
    unsigned linesInARow = 0;
    const rlim_t hard = harness::hardLimit(RLIMIT_AS);
    for (rlim_t limit = 0; linesInARow < 16 && limit <= kMost; limit += kStep) {
        if (limit > hard) {
            GTEST_SKIP() << "the sweep needs address-space limits above the hard limit of " << hard
                         << " bytes";
        }
        harness::Child child = cases::showingCalls(cases::wordlist());
        child.addressSpace = limit;
        const Result result = child.run();
        const Ending ended = ending(result, count(Ending::LoaderFailed) > 0);
        ASSERT_NE(ended, Ending::Other) << "under a limit of " << limit << " bytes: " << result;
        ++count(ended);
        linesInARow = ended == Ending::Line ? linesInARow + 1 : 0;
    }
    std::cout << describe(runs) << '\n';
    ASSERT_EQ(linesInARow, 16U) << "under limits up to " << kMost << " bytes";
    // The sweep must have crossed the limits where main runs out of memory.
    EXPECT_GT(count(Ending::LoaderFailed), 0U);
    EXPECT_GT(count(Ending::OutOfMemory), 0U);
}

} // namespace
