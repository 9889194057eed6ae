// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// STARTUP.md's bounds: from 16 KiB of stack up, a run does as it does
// without a limit; and under every address-space limit, a run ends in the
// dynamic loader before main, or once main has begun with the line or with
// running out of memory, and in no other way.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <iostream>

namespace {

using cases::kOutOfMemory;
using harness::Result;

// The kernel places the stack at random, so that a run too deep for its
// stack dies in some runs and not in others: each limit is tried this many
// times.
constexpr int kRuns = 20;
constexpr rlim_t kStack = 16 << 10;

// A launcher has a stack of its own, and AddressSanitizer's frames are
// larger.
TEST(Startup, From16KiBOfStackARunPrintsTheLine)
{
    HARNESS_REQUIRE(cases::kNoLauncher, harness::kNoAddressSanitizer);
    for (int run = 0; run < kRuns; ++run) {
        harness::Child child = cases::wordlist();
        child.stack = kStack;
        ASSERT_THAT(child.run(), cases::printsTheLine()) << "run " << run;
    }
}

TEST(Startup, From16KiBOfStackARunReportsAWriteError)
{
    HARNESS_REQUIRE(cases::kNoLauncher, harness::kNoAddressSanitizer);
    const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    for (int run = 0; run < kRuns; ++run) {
        harness::Child child = cases::wordlist();
        child.out = harness::Sink::given(full.get());
        child.stack = kStack;
        ASSERT_THAT(child.run(), cases::reports(cases::writeError(ENOSPC))) << "run " << run;
    }
}

// The message, where memory runs out, is built on the stack too.
TEST(Startup, From16KiBOfStackARunReportsOutOfMemory)
{
    HARNESS_REQUIRE(cases::kNoLauncher, harness::kNoAddressSanitizer, cases::kBuiltProgram);
    for (int run = 0; run < kRuns; ++run) {
        harness::Child child = cases::failingNew(1);
        child.stack = kStack;
        ASSERT_THAT(child.run(), cases::reports(kOutOfMemory)) << "run " << run;
    }
}

// How a run under an address-space limit ended. The runs show "main" on
// their log as main begins (cases::guarded), so that an ending before main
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
    if (result.outcome == harness::exitedWith(0) && result.out == cases::kLine &&
        result.err.empty() && result.log == kMainBegins) {
        return Ending::Line;
    }
    if (result.outcome == harness::exitedWith(1) && result.out.empty() &&
        result.errWrites == std::vector<std::string>{std::string(kOutOfMemory)} &&
        result.log == kMainBegins) {
        return Ending::OutOfMemory;
    }
    if (!result.out.empty() || !result.log.empty()) {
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

constexpr rlim_t kMost = rlim_t{256} << 20;

const harness::Prerequisite kAddressSpaceLimits{
    "address-space-limits", [] {
        return harness::hardLimit(RLIMIT_AS) < kMost
                   ? "the hard address-space limit is below the sweep's last, " +
                         std::to_string(kMost) + " bytes"
                   : std::string();
    }};

// Runs the program under address-space limits that rise in 8 KiB steps, from
// too little for the kernel to map it, through the limits where the dynamic
// loader fails and then those where main runs out of memory, to enough to
// print the line 16 times in a row. No run may end otherwise. A static
// binary never reaches main under a low limit, and cannot show that main has
// begun; a launcher needs memory of its own; and AddressSanitizer cannot
// reserve its shadow memory under a low limit.
TEST(Startup, UnderAnAddressSpaceLimitNoRunEndsOtherwise)
{
    HARNESS_REQUIRE(cases::kDynamicProgram, cases::kNoLauncher, harness::kNoAddressSanitizer,
                    kAddressSpaceLimits);
    constexpr rlim_t kStep = 8 << 10;
    std::array<unsigned, 4> runs{}; // by Ending, but for Other
    const auto count = [&runs](Ending ended) -> unsigned& {
        return runs.at(static_cast<std::size_t>(ended));
    };
    unsigned linesInARow = 0;
    for (rlim_t limit = 0; linesInARow < 16 && limit <= kMost; limit += kStep) {
        harness::Child child = cases::guarded(cases::wordlist());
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
