// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Writes that raise a signal: SIGPIPE for a pipe that has no reader or a
// stream socket whose peer has gone, SIGXFSZ for a regular file at the
// file-size limit, on stdout and on stderr. At its
// default the signal ends the run, after the bytes that fit; ignored or
// blocked, it leaves the write error to report.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <csignal>
#include <tuple>
#include <utility>

namespace {

using cases::kLine;
using cases::wordlist;
using cases::writeError;
using harness::endedAs;
using harness::Fd;
using harness::Sink;
using harness::stderrWrites;
using harness::wroteOnStderr;
using harness::wroteOnStdout;
using testing::AllOf;

// The room left under the file-size limit: the first 10 bytes fit. The file
// holds 64 KiB already, and the limit lies 10 bytes above, so that a
// launcher such as valgrind has room for the files it writes.
constexpr rlim_t kRoom = 10;
constexpr off_t kHeld = 64 << 10;
constexpr rlim_t kLimit = kHeld + kRoom;

// A run set up to hit the signal, the descriptors it needs kept open, and
// whether it needs the file-size limit, which the host's hard limit may not
// allow.
struct Arranged {
    harness::Child child = wordlist();
    Fd out;
    Fd err;
    bool needsTheLimit = false;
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
    setup.needsTheLimit = true;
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
    setup.needsTheLimit = true;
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

// Why the run cannot be had here, or "".
std::string unavailable(const Arranged& setup)
{
    if (setup.needsTheLimit && harness::hardLimit(RLIMIT_FSIZE) < kLimit) {
        return "the hard file-size limit is below " + std::to_string(kLimit) + " bytes";
    }
    return "";
}

class SignalAtItsDefault : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtItsDefault, EndsTheRunAfterTheBytesThatFit)
{
    const SignalCase& row = GetParam();
    Arranged setup = row.setUp();
    if (const std::string why = unavailable(setup); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_THAT(setup.child.run(), AllOf(endedAs(harness::killedBy(row.signal)),
                                         wroteOnStdout(row.out), wroteOnStderr(row.errKilled)));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtItsDefault, testing::ValuesIn(kCases), harness::rowName);

// Where the run's signal goes: the signals it starts ignoring, or blocking.
struct Disposition {
    const char* name;
    std::vector<int> harness::Child::*signals;
};

class SignalIgnoredOrBlocked : public testing::TestWithParam<std::tuple<SignalCase, Disposition>> {
};

TEST_P(SignalIgnoredOrBlocked, LeavesTheWriteErrorToReport)
{
    const auto& [row, disposition] = GetParam();
    Arranged setup = row.setUp();
    if (const std::string why = unavailable(setup); !why.empty()) {
        GTEST_SKIP() << why;
    }
    setup.child.*disposition.signals = {row.signal};
    EXPECT_THAT(setup.child.run(),
                AllOf(endedAs(harness::exitedWith(1)), wroteOnStdout(row.out),
                      wroteOnStderr(row.errReported), stderrWrites(row.writesReported)));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalIgnoredOrBlocked,
    testing::Combine(testing::ValuesIn(kCases),
                     testing::Values(Disposition{"Ignored", &harness::Child::ignored},
                                     Disposition{"Blocked", &harness::Child::blocked})),
    harness::rowName);

} // namespace
