// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A stdout that cannot be written, or whose close fails: the error is
// reported on stderr as "wordlist: write error: REASON" in one write(2), with
// status 1, by every build, under any name and in any locale, after one
// attempt to write the line; where stderr cannot be written either, the
// status alone tells. A write on stderr that comes up short is finished. The
// caller's descriptors are left as they were.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

using cases::failingNew;
using cases::failingNewUnavailable;
using cases::kLine;
using cases::reports;
using cases::wordlist;
using cases::writeError;
using harness::endedAs;
using harness::exitedWith;
using harness::Fd;
using harness::Sink;

// A descriptor for the child, what the test keeps open beside it, and how
// calls on it as stdout fail.
struct Stream {
    Fd child;
    Fd kept;
    std::vector<harness::Refusal> refused;
    std::optional<harness::Child::FailingClose> failingClose;
};

// Makes out the child's stdout.
void giveStdout(harness::Child& child, const Stream& out)
{
    child.out = Sink::given(out.child.get());
    child.refused = out.refused;
    child.failingClose = out.failingClose;
}

Stream deviceFull()
{
    return {harness::openPath("/dev/full", O_WRONLY), {}, {}, {}};
}

Stream closedStream()
{
    return {};
}

Stream openReadOnly()
{
    return {harness::openPath("/dev/null", O_RDONLY), {}, {}, {}};
}

// A pipe whose reader is still there but reads nothing, full and
// non-blocking: a write fails with EAGAIN.
Stream fullNonBlockingPipe()
{
    harness::Channel pipe = harness::makePipe();
    harness::fill(pipe.writeEnd.get());
    return {std::move(pipe.writeEnd), std::move(pipe.readEnd), {}, {}};
}

// A stream socket that was never connected.
Stream unconnectedSocket()
{
    return {Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), {}, {}, {}};
}

// Sockets whose peer has gone, of the types for which the kernel raises no
// SIGPIPE: the write fails with EPIPE, or ECONNREFUSED, whatever SIGPIPE's
// disposition.
Stream peerGone(int type)
{
    return {std::move(harness::makeSocketPair(type).writeEnd), {}, {}, {}};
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
    return {harness::openPath("/dev/null", O_WRONLY), {}, {}, {{STDOUT_FILENO, EDQUOT}}};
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

Stream failsWithTheLongestReason()
{
    return {harness::openPath("/dev/null", O_WRONLY),
            {},
            {{SYS_write, STDOUT_FILENO, kLongestReason}},
            {}};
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
    std::string (*unavailable)(); // why the variant cannot run here, or ""
};

std::string available()
{
    return "";
}

std::string noTranslatingLocale()
{
    return cases::translatingLocale().empty() ? cases::kNoTranslatingLocale : "";
}

class UnwritableStdout : public testing::TestWithParam<std::tuple<Unwritable, Variant>> {};

TEST_P(UnwritableStdout, IsReportedWithStatus1)
{
    const auto& [sink, variant] = GetParam();
    if (const std::string why = variant.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Stream out = sink.open();
    harness::Child child = variant.run();
    giveStdout(child, out);
    if (const std::string why = child.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_THAT(child.run(), reports(writeError(sink.error)));
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, UnwritableStdout,
    testing::Combine(
        testing::ValuesIn(kUnwritable),
        testing::Values(
            Variant{"Shipped", wordlist, available},
            Variant{"ErrnoClobbered", [] { return failingNew(0); }, failingNewUnavailable},
            Variant{"ExhaustedAfterNodes", [] { return failingNew(5); }, failingNewUnavailable},
            Variant{"TranslatingLocale",
                    [] { return cases::inLocale(wordlist(), cases::translatingLocale()); },
                    noTranslatingLocale})),
    harness::rowName);

class UnwritableStdoutOnce : public testing::TestWithParam<Unwritable> {};

// The line is written once: a failed write is not tried again, which could
// write it twice on a stdout that takes part of it.
TEST_P(UnwritableStdoutOnce, IsTriedOnce)
{
    const Stream out = GetParam().open();
    harness::Child child = wordlist();
    giveStdout(child, out);
    child.watchStdout = true;
    if (const std::string why = child.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_THAT(child.run(),
                testing::AllOf(reports(writeError(GetParam().error)),
                               harness::triedOnStdout(testing::ElementsAre(std::string(kLine)))));
}

INSTANTIATE_TEST_SUITE_P(Sinks, UnwritableStdoutOnce, testing::ValuesIn(kUnwritable),
                         harness::rowName);

struct Name {
    const char* name;
    std::vector<std::string> argv;
};

class UnderAnyName : public testing::TestWithParam<Name> {};

TEST_P(UnderAnyName, TheMessageStartsWithWordlist)
{
    if (const std::string why = cases::underLauncher("which cannot pass argv[0] on");
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Stream out = deviceFull();
    harness::Child child = wordlist();
    child.argv = GetParam().argv;
    child.out = Sink::given(out.child.get());
    EXPECT_THAT(child.run(), reports(writeError(ENOSPC)));
}

INSTANTIATE_TEST_SUITE_P(Names, UnderAnyName,
                         testing::Values(Name{"Short", {"wl"}}, Name{"Path", {"/usr/bin/other"}},
                                         Name{"EmptyArgv", {}}),
                         harness::rowName);

struct Both {
    const char* name;
    Stream (*out)();
    Stream (*err)();
};

class StderrUnwritableToo : public testing::TestWithParam<Both> {};

TEST_P(StderrUnwritableToo, TheStatusAloneTells)
{
    const Stream out = GetParam().out();
    const Stream err = GetParam().err();
    harness::Child child = wordlist();
    giveStdout(child, out);
    child.err = Sink::given(err.child.get());
    if (const std::string why = child.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_THAT(child.run(), endedAs(exitedWith(1)));
}

INSTANTIATE_TEST_SUITE_P(Sinks, StderrUnwritableToo,
                         testing::Values(Both{"StdoutFullStderrClosed", deviceFull, closedStream},
                                         Both{"StdoutFullStderrFull", deviceFull, deviceFull},
                                         Both{"BothClosed", closedStream, closedStream},
                                         Both{"QuotaExceededAtCloseStderrClosed",
                                              quotaExceededAtClose, closedStream}),
                         harness::rowName);

// A write on stderr that comes up short, as on a pipe with little room, and a
// next one that succeeds: the rest of the message follows, once and in order.
struct Message {
    const char* name;
    harness::Child (*run)();
    std::string says;
    std::string (*unavailable)(); // why the run cannot be had here, or ""
};

Fd deviceFullForEveryRun()
{
    return harness::openPath("/dev/full", O_WRONLY);
}

harness::Child writeErrorRun()
{
    static const Fd full = deviceFullForEveryRun();
    harness::Child child = wordlist();
    child.out = Sink::given(full.get());
    return child;
}

class ShortWriteOnStderr : public testing::TestWithParam<Message> {};

TEST_P(ShortWriteOnStderr, IsFinished)
{
    if (const std::string why = GetParam().unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    constexpr std::size_t room = 10;
    harness::Child child = GetParam().run();
    child.shortWrite = harness::Child::ShortWrite{STDERR_FILENO, room};
    if (const std::string why = child.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const std::string& message = GetParam().says;
    EXPECT_THAT(child.run(), testing::AllOf(endedAs(exitedWith(1)),
                                            harness::stderrWrites(testing::ElementsAre(
                                                message.substr(0, room), message.substr(room)))));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ShortWriteOnStderr,
    testing::Values(Message{"WriteError", writeErrorRun, writeError(ENOSPC), available},
                    Message{"OutOfMemory", [] { return failingNew(1); },
                            std::string(cases::kOutOfMemory), failingNewUnavailable}),
    harness::rowName);

// epoll_pwait2(2), Linux 5.11, which the headers of Linux 5.10 do not name.
constexpr long kEpollPwait2 = 441;
#ifdef SYS_epoll_pwait2
static_assert(SYS_epoll_pwait2 == kEpollPwait2, "epoll_pwait2 has another number here");
#endif

// Every system call that waits kills the run, so that one that waited on
// stderr, even briefly, fails here at once.
TEST(FullNonBlockingStderr, IsNotWaitedOnOrWrittenTo)
{
    const Stream out = deviceFull();
    harness::Channel pipe = harness::makePipe();
    const std::size_t filled = harness::fill(pipe.writeEnd.get());
    harness::Child child = wordlist();
    child.out = Sink::given(out.child.get());
    child.err = Sink::given(pipe.writeEnd.get());
    for (const long call : std::initializer_list<long>{
             SYS_poll, SYS_ppoll, SYS_select, SYS_pselect6, SYS_epoll_wait, SYS_epoll_pwait,
             kEpollPwait2, SYS_nanosleep, SYS_clock_nanosleep}) {
        child.refused.push_back({call, std::nullopt, harness::kKill});
    }
    const harness::Result result = child.run();
    EXPECT_THAT(result, endedAs(exitedWith(1)));
    EXPECT_EQ(harness::unread(pipe.readEnd.get()).size(), filled) << result;
}

// The file status flags, such as O_NONBLOCK, belong to the open file
// description that the child shares with its caller.
struct Run {
    const char* name;
    Stream (*out)();
};

Stream nullDevice()
{
    return {harness::openPath("/dev/null", O_WRONLY), {}, {}, {}};
}

class AnyRun : public testing::TestWithParam<Run> {};

TEST_P(AnyRun, LeavesTheStatusFlagsOfItsDescriptorsAsTheyWere)
{
    const harness::Channel in = harness::makePipe();
    const Stream out = GetParam().out();
    const harness::Channel err = harness::makeSocketPair(SOCK_SEQPACKET);
    const std::array<int, 3> fds = {in.readEnd.get(), out.child.get(), err.writeEnd.get()};
    const auto flags = [&fds] {
        return std::array<int, 3>{harness::statusFlags(fds[0]), harness::statusFlags(fds[1]),
                                  harness::statusFlags(fds[2])};
    };
    const std::array<int, 3> before = flags();
    harness::Child child = wordlist();
    child.in = fds[0];
    child.out = Sink::given(fds[1]);
    child.err = Sink::given(fds[2]);
    const harness::Result result = child.run();
    EXPECT_EQ(flags(), before) << result;
}

INSTANTIATE_TEST_SUITE_P(Runs, AnyRun,
                         testing::Values(Run{"LineWritten", nullDevice},
                                         Run{"WriteError", deviceFull}),
                         harness::rowName);

} // namespace
