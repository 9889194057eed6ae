// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's EXIT STATUS: 1, with the write error reported, where
// standard output cannot be written or its close fails, by every build,
// under any name and in any locale, and after a single write(2); and the
// signals that a write raises, SIGPIPE and SIGXFSZ, which end the run at
// their default, and leave the write error to report where they are ignored
// or blocked, as for the first process of a PID namespace.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

using cases::failingNew;
using cases::kLine;
using cases::reports;
using cases::wordlist;
using cases::writeError;
using harness::endedAs;
using harness::Fd;
using harness::Sink;
using testing::AllOf;

// --- An unwritable stdout ---------------------------------------------------

// A descriptor for the child, what the test keeps open beside it, and how
// calls on it as stdout fail.
struct Stream {
    Fd child;
    Fd kept;
    std::vector<harness::Answer> answers;
};

void giveStdout(harness::Child& child, const Stream& out)
{
    child.out = Sink::given(out.child.get());
    child.answers = out.answers;
}

Stream deviceFull()
{
    return {harness::openPath("/dev/full", O_WRONLY), {}, {}};
}

Stream closedStream()
{
    return {};
}

Stream openReadOnly()
{
    return {harness::openPath("/dev/null", O_RDONLY), {}, {}};
}

// A pipe whose reader is still there but reads nothing, full and
// non-blocking: a write fails with EAGAIN.
Stream fullNonBlockingPipe()
{
    harness::Channel pipe = harness::makePipe();
    harness::fill(pipe.writeEnd.get());
    return {std::move(pipe.writeEnd), std::move(pipe.readEnd), {}};
}

// A stream socket that was never connected.
Stream unconnectedSocket()
{
    return {Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), {}, {}};
}

// Sockets whose peer has gone, of the types for which the kernel raises no
// SIGPIPE: the write fails with EPIPE, or ECONNREFUSED, whatever SIGPIPE's
// disposition.
Stream peerGone(int type)
{
    return {std::move(harness::makeSocketPair(type).writeEnd), {}, {}};
}

Stream seqpacketPeerGone()
{
    return peerGone(SOCK_SEQPACKET);
}

Stream datagramPeerGone()
{
    return peerGone(SOCK_DGRAM);
}

// A file whose write error shows only when it is closed, as on NFS or over a
// disk quota: the write succeeds, and the close of stdout fails.
Stream quotaExceededAtClose()
{
    return {harness::openPath("/dev/null", O_WRONLY),
            {},
            {harness::failingClose(STDOUT_FILENO, EDQUOT)}};
}

// The error whose reason, in the C library's words, is the longest of all.
int longestReason()
{
    int longest = 1;
    for (int error = 1; error < 200; ++error) {
        if (std::strlen(std::strerror(error)) > std::strlen(std::strerror(longest))) {
            longest = error;
        }
    }
    return longest;
}

const int kLongestReason = longestReason();

// Every write on stdout fails with the longest reason.
Stream failsWithTheLongestReason()
{
    return {harness::openPath("/dev/null", O_WRONLY),
            {},
            {harness::failingWrites(STDOUT_FILENO, kLongestReason)}};
}

struct Unwritable {
    const char* name;
    Stream (*open)();
    int error;
};

const std::array<Unwritable, 9> kUnwritable = {{
    {"DeviceFull", deviceFull, ENOSPC},
    {"Closed", closedStream, EBADF},
    {"OpenReadOnly", openReadOnly, EBADF},
    {"FullNonBlockingPipe", fullNonBlockingPipe, EAGAIN},
    {"UnconnectedSocket", unconnectedSocket, ENOTCONN},
    {"SeqpacketPeerGone", seqpacketPeerGone, EPIPE},
    {"DatagramPeerGone", datagramPeerGone, ECONNREFUSED},
    {"QuotaExceededAtClose", quotaExceededAtClose, EDQUOT},
    {"LongestReason", failsWithTheLongestReason, kLongestReason},
}};

// The run under test. Besides the program under test: the build whose every
// successful allocation leaves errno at ENOMEM, the same build with the free
// store exhausted once the four nodes are made, and the program in a locale
// that translates the C library's messages, which the message does not use.
struct Variant {
    const char* name;
    harness::Child (*run)();
    harness::Needs needs;
};

class AnUnwritableStdout : public testing::TestWithParam<std::tuple<Unwritable, Variant>> {};

TEST_P(AnUnwritableStdout, ExitsWith1AndSaysWhy)
{
    const auto& [sink, variant] = GetParam();
    HARNESS_REQUIRE(variant.needs);
    const Stream out = sink.open();
    harness::Child child = variant.run();
    giveStdout(child, out);
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), reports(writeError(sink.error)));
}

INSTANTIATE_TEST_SUITE_P(
    ExitStatus, AnUnwritableStdout,
    testing::Combine(
        testing::ValuesIn(kUnwritable),
        testing::Values(
            Variant{"Shipped", wordlist, {}},
            Variant{"ErrnoClobbered", [] { return failingNew(0); }, {&cases::kBuiltProgram}},
            Variant{"ExhaustedAfterNodes", [] { return failingNew(5); }, {&cases::kBuiltProgram}},
            Variant{"TranslatingLocale",
                    [] { return cases::inTranslatingLocale(wordlist()); },
                    {&cases::kTranslatingLocale}})),
    harness::rowName);

class AnUnwritableStdoutOnce : public testing::TestWithParam<Unwritable> {};

// The line is written once: a failed write is not tried again, which could
// write it twice on a stdout that takes part of it.
TEST_P(AnUnwritableStdoutOnce, IsTriedWithASingleWrite)
{
    const Stream out = GetParam().open();
    harness::Child child = cases::traced(wordlist());
    giveStdout(child, out);
    HARNESS_REQUIRE(child, cases::kNoLauncher);
    EXPECT_THAT(child.run(),
                AllOf(reports(writeError(GetParam().error)),
                      harness::triedOnStdout(testing::ElementsAre(std::string(kLine)))));
}

INSTANTIATE_TEST_SUITE_P(ExitStatus, AnUnwritableStdoutOnce, testing::ValuesIn(kUnwritable),
                         harness::rowName);

// --- 0 ------------------------------------------------------------------------

// Each way stdout's write or close can fail, and none: the run exits with 0
// where the whole line was written and stdout closed, and only there.
struct Written {
    const char* name;
    std::vector<harness::Answer> answers;
    bool whole;
};

constexpr std::size_t kPart = 10;

class TheStatus : public testing::TestWithParam<Written> {};

TEST_P(TheStatus, Is0WhereTheLineWasWrittenAndOnlyThere)
{
    harness::Child child = wordlist();
    child.out = Sink::records();
    child.answers = GetParam().answers;
    HARNESS_REQUIRE(child);
    const harness::Result result = child.run();
    EXPECT_EQ(result.outcome == harness::exitedWith(0), GetParam().whole) << result;
    EXPECT_EQ(result.out == kLine, GetParam().whole || GetParam().name == std::string("CloseFails"))
        << result;
}

INSTANTIATE_TEST_SUITE_P(
    ExitStatus, TheStatus,
    testing::Values(
        Written{"Written", {}, true},
        Written{"WrittenAfterAShortWrite", {{SYS_write, STDOUT_FILENO, 0, 1, 0, kPart, 0}}, true},
        Written{"WrittenAfterAWriteOfNothing", {{SYS_write, STDOUT_FILENO, 0, 1, 0, 0, 0}}, true},
        Written{"NotWritten", {harness::failingWrites(STDOUT_FILENO, EIO)}, false},
        Written{"PartWritten",
                {{SYS_write, STDOUT_FILENO, 0, 1, 0, kPart, 0},
                 harness::failingWrites(STDOUT_FILENO, EIO)},
                false},
        Written{"CloseFails", {harness::failingClose(STDOUT_FILENO, EIO)}, false}),
    harness::rowName);

// --- Signals ----------------------------------------------------------------

using cases::kFileSizeLimit;
using cases::kHeld;
using cases::kLimit;
using cases::kRoom;

// A run set up to hit the signal, the descriptors it needs kept open, and
// what it needs.
struct Arranged {
    harness::Child child = wordlist();
    Fd out;
    Fd err;
    harness::Needs needs;
};

Arranged stdoutBrokenPipe()
{
    Arranged setup;
    setup.out = harness::brokenPipe();
    setup.child.out = Sink::given(setup.out.get());
    return setup;
}

// A stream socket whose peer has gone raises SIGPIPE as a pipe does.
Arranged stdoutStreamPeerGone()
{
    Arranged setup;
    setup.out = std::move(harness::makeSocketPair(SOCK_STREAM).writeEnd);
    setup.child.out = Sink::given(setup.out.get());
    return setup;
}

Arranged stdoutAtTheLimit()
{
    Arranged setup;
    setup.child.out = Sink::fileHolding(kHeld);
    setup.child.fileSize = kLimit;
    setup.needs = {&kFileSizeLimit};
    return setup;
}

// On stderr, after a write error on stdout.
Arranged stderrBrokenPipe()
{
    Arranged setup;
    setup.out = harness::openPath("/dev/full", O_WRONLY);
    setup.err = harness::brokenPipe();
    setup.child.out = Sink::given(setup.out.get());
    setup.child.err = Sink::given(setup.err.get());
    return setup;
}

Arranged stderrAtTheLimit()
{
    Arranged setup;
    setup.out = harness::openPath("/dev/full", O_WRONLY);
    setup.child.out = Sink::given(setup.out.get());
    setup.child.err = Sink::fileHolding(kHeld);
    setup.child.fileSize = kLimit;
    setup.needs = {&kFileSizeLimit};
    return setup;
}

struct SignalCase {
    const char* name;
    Arranged (*setUp)();
    int signal;
    std::string out;                         // on stdout, either way
    std::string errKilled;                   // on stderr, where the signal ends the run
    std::string errReported;                 // on stderr, where it is ignored or blocked
    std::vector<std::string> writesReported; // the same, write by write, on a records sink
};

const std::string kReportedPipe = writeError(EPIPE);
const std::string kReportedFileSize = writeError(EFBIG);
const std::string kFit(kLine.substr(0, kRoom));
const std::string kMessageFit = kReportedFileSize.substr(0, kRoom);

const std::vector<SignalCase> kCases = {
    {"StdoutBrokenPipe", stdoutBrokenPipe, SIGPIPE, "", "", kReportedPipe, {kReportedPipe}},
    {"StdoutStreamPeerGone", stdoutStreamPeerGone, SIGPIPE, "", "", kReportedPipe, {kReportedPipe}},
    {"StdoutAtTheFileSizeLimit",
     stdoutAtTheLimit,
     SIGXFSZ,
     kFit,
     "",
     kReportedFileSize,
     {kReportedFileSize}},
    {"StderrBrokenPipe", stderrBrokenPipe, SIGPIPE, "", "", "", {}},
    {"StderrAtTheFileSizeLimit", stderrAtTheLimit, SIGXFSZ, "", kMessageFit, kMessageFit, {}},
};

class ASignalAtItsDefault : public testing::TestWithParam<SignalCase> {};

TEST_P(ASignalAtItsDefault, EndsTheRunAfterTheBytesThatFit)
{
    const SignalCase& row = GetParam();
    Arranged setup = row.setUp();
    HARNESS_REQUIRE(setup.needs);
    EXPECT_THAT(setup.child.run(),
                AllOf(endedAs(harness::killedBy(row.signal)), harness::wroteOnStdout(row.out),
                      harness::wroteOnStderr(row.errKilled)));
}

INSTANTIATE_TEST_SUITE_P(ExitStatus, ASignalAtItsDefault, testing::ValuesIn(kCases),
                         harness::rowName);

// Where the run's signal goes: ignored or blocked as it starts, or ignored
// by the kernel for the first process of a PID namespace, which has no
// handler for it.
struct Disposition {
    const char* name;
    void (*apply)(harness::Child& child, int signal);
    harness::Needs needs;
};

void ignore(harness::Child& child, int signal)
{
    child.ignored = {signal};
}

void block(harness::Child& child, int signal)
{
    child.blocked = {signal};
}

// The case's own launcher cannot run there: valgrind, as the first process
// of a PID namespace, cannot end by the signal it takes for fatal.
void beFirstOfAPidNamespace(harness::Child& child, int /*signal*/)
{
    child.launcher = harness::kPidNamespaceLauncher;
}

class ASignalIgnoredOrBlocked : public testing::TestWithParam<std::tuple<SignalCase, Disposition>> {
};

TEST_P(ASignalIgnoredOrBlocked, LeavesTheWriteErrorToReport)
{
    const auto& [row, disposition] = GetParam();
    Arranged setup = row.setUp();
    HARNESS_REQUIRE(setup.needs, disposition.needs);
    disposition.apply(setup.child, row.signal);
    EXPECT_THAT(setup.child.run(),
                AllOf(endedAs(harness::exitedWith(1)), harness::wroteOnStdout(row.out),
                      harness::wroteOnStderr(row.errReported),
                      harness::stderrWrites(row.writesReported)));
}

INSTANTIATE_TEST_SUITE_P(ExitStatus, ASignalIgnoredOrBlocked,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Disposition{"Ignored", ignore, {}},
                                                          Disposition{"Blocked", block, {}},
                                                          Disposition{"FirstProcessOfAPidNamespace",
                                                                      beFirstOfAPidNamespace,
                                                                      {&cases::kNoLauncher,
                                                                       &harness::kPidNamespace}})),
                         harness::rowName);

} // namespace
