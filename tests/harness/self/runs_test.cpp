// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// How a run ends, as the harness reports it: an exit, a signal, a hang at
// the deadline, a flood past the cap, a program that cannot start.

#include "stand_in_child.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Result;
using harness::Sink;
using self::standIn;

struct Ending {
    const char* name;
    std::vector<std::string> args;
    harness::Outcome outcome;
};

class EachEnding : public testing::TestWithParam<Ending> {};

TEST_P(EachEnding, IsReportedAsItHappened)
{
    EXPECT_THAT(standIn(GetParam().args).run(), endedAs(GetParam().outcome));
}

// SIGTERM is passed by its number, as text, and must come back as a signal, not as an exit status.
INSTANTIATE_TEST_SUITE_P(Runs, EachEnding,
                         testing::Values(Ending{"ExitZero", {"exit", "0"}, harness::exitedWith(0)},
                                         Ending{"ExitThree", {"exit", "3"}, harness::exitedWith(3)},
                                         Ending{"Sigterm",
                                                {"raise", std::to_string(SIGTERM)},
                                                harness::killedBy(SIGTERM)}),
                         harness::rowName);

TEST(Runs, AHangIsReportedAtTheDeadlineAndTheChildKilled)
{
    Child child = standIn({"hang"});
    child.out = Sink::pipe();
    child.deadline = std::chrono::milliseconds(300);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::hung()));
    // If nothing was written, stoi throws and the test fails here.
    const pid_t pid = std::stoi(result.out);
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means that the
    // child was also reaped, since a killed child not yet waited for would still be found.
    EXPECT_EQ(::kill(pid, 0), -1) << "the hung child " << pid << " is still there: " << result;
    EXPECT_EQ(errno, ESRCH) << result;
}

// One row for each stream; the pointer to member lets a single test body read either out or err
// from the result.
struct FloodedStream {
    const char* name;
    const char* command;
    std::string Result::*flood; // what the flood arrives in
};

class FloodOn : public testing::TestWithParam<FloodedStream> {};

TEST_P(FloodOn, APipeIsReportedAsFloodedAtTheCap)
{
    constexpr std::size_t cap = std::size_t{64} << 10;
    Child child = standIn({GetParam().command});
    child.out = Sink::pipe();
    child.err = Sink::pipe();
    child.cap = cap;
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::flooded()));
    // Strictly more than the cap of 65536 bytes: output that only reaches the cap is no flood, and
    // what went past it is kept in the result.
    EXPECT_GT((result.*GetParam().flood).size(), cap) << result;
}

INSTANTIATE_TEST_SUITE_P(Runs, FloodOn,
                         testing::Values(FloodedStream{"Stdout", "flood-out", &Result::out},
                                         FloodedStream{"Stderr", "flood-err", &Result::err}),
                         harness::rowName);

// The stand-in raises its socket's send buffer for a record larger than the
// read buffer, which a socket with the default sizes cannot take whole.
TEST(Runs, ARecordLargerThanTheReadBufferIsAFlood)
{
    // 300 << 10 is 307200 bytes, sent as one record.
    Child child = standIn({"record", std::to_string(300 << 10)});
    child.out = Sink::records();
    EXPECT_THAT(child.run(), endedAs(harness::flooded()));
}

TEST(Runs, AFloodOfARegularFileIsStoppedByTheFileSizeLimitAtTheCap)
{
    constexpr std::size_t cap = std::size_t{64} << 10;
    Child child = standIn({"flood-out"});
    child.cap = cap;
    // The file size limit equals the cap, so the file stops at exactly 65536 bytes and never
    // exceeds the cap. The kernel sends SIGXFSZ on the next write, and the run ends as killed
    // instead of flooded.
    child.fileSize = cap;
    EXPECT_THAT(child.run(), testing::AllOf(endedAs(harness::killedBy(SIGXFSZ)),
                                            harness::wroteOnStdout(testing::SizeIs(cap))));
}

// A path that cannot be executed and the errno that the attempt must report.
struct Unstartable {
    const char* name;
    const char* program;
    int error;
};

class UnstartableProgram : public testing::TestWithParam<Unstartable> {};

TEST_P(UnstartableProgram, IsReportedAsNotStartedWithTheReason)
{
    Child child = standIn({});
    child.program = GetParam().program;
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(GetParam().error)));
}

// Executing a directory fails with EACCES, even for root, while a missing path gives ENOENT.
INSTANTIATE_TEST_SUITE_P(Runs, UnstartableProgram,
                         testing::Values(Unstartable{"Missing", "/nonexistent/stand_in", ENOENT},
                                         Unstartable{"Directory", "/", EACCES}),
                         harness::rowName);

TEST(Runs, AnAddressSpaceAboveTheHardLimitIsReportedAsNotStarted)
{
    // Without a finite hard limit there is nothing above it to ask for: RLIM_INFINITY is the
    // largest value, and adding 1 would wrap to 0.
    HARNESS_REQUIRE(harness::kFiniteAddressSpaceLimit);
    Child child = standIn({"exit", "0"});
    // One byte over is enough, as setrlimit refuses a soft limit above the hard one with EINVAL.
    child.addressSpace = harness::hardLimit(RLIMIT_AS) + 1;
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(EINVAL)));
}

TEST(Runs, AWorkingDirectoryThatCannotBeEnteredIsReportedAsNotStarted)
{
    // The program and its arguments are good, so ENOENT can only come from the directory.
    Child child = standIn({"exit", "0"});
    child.directory = "/nonexistent";
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(ENOENT)));
}

} // namespace
