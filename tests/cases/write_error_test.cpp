// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A stdout that cannot be written, or whose close fails: the error is
// reported on stderr as "wordlist: write error: REASON" in one write(2), with
// status 1, by every build, under any name and in any locale; where stderr
// cannot be written either, the status alone tells. A write on stderr that
// comes up short is finished. The caller's descriptors are left as they were.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <tuple>
#include <utility>

namespace {

using cases::failingNew;
using cases::failingNewUnavailable;
using cases::reports;
using cases::wordlist;
using cases::writeError;
using harness::endedAs;
using harness::exitedWith;
using harness::Fd;
using harness::Sink;

// A descriptor for the child, what the test keeps open beside it, and the
// system calls that fail on it as stdout.
struct Stream {
    Fd child;
    Fd kept;
    std::vector<harness::Refusal> refused;
};

// Makes out the child's stdout.
void giveStdout(harness::Child& child, const Stream& out)
{
    child.out = Sink::given(out.child.get());
    child.refused = out.refused;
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

// A stream socket that was never connected: ENOTCONN has the longest reason
// of any sink's write error.
Stream unconnectedSocket()
{
    return {Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), {}, {}};
}

// A file whose write error shows only when it is closed, as on NFS or over a
// disk quota: the writes succeed, and the close of stdout fails.
Stream quotaExceededAtClose()
{
    return {harness::openPath("/dev/null", O_WRONLY), {}, {{SYS_close, STDOUT_FILENO, EDQUOT}}};
}

struct Unwritable {
    const char* name;
    Stream (*open)();
    int error;
};

void PrintTo(const Unwritable& row, std::ostream* os)
{
    *os << row.name;
}

const std::array<Unwritable, 6> kUnwritable = {{
    {"DeviceFull", deviceFull, ENOSPC},
    {"Closed", closedStream, EBADF},
    {"OpenReadOnly", openReadOnly, EBADF},
    {"FullNonBlockingPipe", fullNonBlockingPipe, EAGAIN},
    {"UnconnectedSocket", unconnectedSocket, ENOTCONN},
    {"QuotaExceededAtClose", quotaExceededAtClose, EDQUOT},
}};

// The build under test. Besides the program under test: the build whose
// every successful allocation leaves errno at ENOMEM, and the same build with
// the free store exhausted once the four nodes are made.
struct Build {
    const char* name;
    harness::Child (*run)();
    std::string (*unavailable)(); // why the build cannot run here, or ""
};

void PrintTo(const Build& row, std::ostream* os)
{
    *os << row.name;
}

std::string available()
{
    return "";
}

class UnwritableStdout : public testing::TestWithParam<std::tuple<Unwritable, Build>> {};

TEST_P(UnwritableStdout, IsReportedWithStatus1)
{
    const auto& [sink, build] = GetParam();
    if (const std::string why = build.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const Stream out = sink.open();
    harness::Child child = build.run();
    giveStdout(child, out);
    EXPECT_THAT(child.run(), reports(writeError(sink.error)));
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, UnwritableStdout,
    testing::Combine(testing::ValuesIn(kUnwritable),
                     testing::Values(Build{"Shipped", wordlist, available},
                                     Build{"ErrnoClobbered", [] { return failingNew(0); },
                                           failingNewUnavailable},
                                     Build{"ExhaustedAfterNodes", [] { return failingNew(5); },
                                           failingNewUnavailable})),
    [](const testing::TestParamInfo<UnwritableStdout::ParamType>& row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

struct Name {
    const char* name;
    std::vector<std::string> argv;
};

void PrintTo(const Name& row, std::ostream* os)
{
    *os << row.name;
}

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
                         cases::rowName<Name>);

struct Both {
    const char* name;
    Stream (*out)();
    Stream (*err)();
};

void PrintTo(const Both& row, std::ostream* os)
{
    *os << row.name;
}

class StderrUnwritableToo : public testing::TestWithParam<Both> {};

TEST_P(StderrUnwritableToo, TheStatusAloneTells)
{
    const Stream out = GetParam().out();
    const Stream err = GetParam().err();
    harness::Child child = wordlist();
    giveStdout(child, out);
    child.err = Sink::given(err.child.get());
    EXPECT_THAT(child.run(), endedAs(exitedWith(1)));
}

INSTANTIATE_TEST_SUITE_P(Sinks, StderrUnwritableToo,
                         testing::Values(Both{"StdoutFullStderrClosed", deviceFull, closedStream},
                                         Both{"StdoutFullStderrFull", deviceFull, deviceFull},
                                         Both{"BothClosed", closedStream, closedStream},
                                         Both{"QuotaExceededAtCloseStderrClosed",
                                              quotaExceededAtClose, closedStream}),
                         cases::rowName<Both>);

// A write on stderr that comes up short, as on a pipe with little room, and a
// next one that succeeds: the rest of the message follows, once and in order.
TEST(ShortWriteOnStderr, IsFinished)
{
    if (const std::string why = cases::shortWriteUnavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    constexpr std::size_t room = 10;
    const Stream out = deviceFull();
    harness::Child child = cases::withShortWriteOnStderr(wordlist(), room);
    child.out = Sink::given(out.child.get());
    const std::string message = writeError(ENOSPC);
    EXPECT_THAT(child.run(), testing::AllOf(endedAs(exitedWith(1)),
                                            harness::stderrWrites(testing::ElementsAre(
                                                message.substr(0, room), message.substr(room)))));
}

TEST(FullNonBlockingStderr, IsNotWaitedOnOrWrittenTo)
{
    const Stream out = deviceFull();
    harness::Channel pipe = harness::makePipe();
    const std::size_t filled = harness::fill(pipe.writeEnd.get());
    harness::Child child = wordlist();
    child.out = Sink::given(out.child.get());
    child.err = Sink::given(pipe.writeEnd.get());
    const harness::Result result = child.run();
    EXPECT_THAT(result, endedAs(exitedWith(1)));
    EXPECT_EQ(harness::pending(pipe.readEnd.get()), static_cast<int>(filled)) << result;
}

// The file status flags, such as O_NONBLOCK, belong to the open file
// description that the child shares with its caller.
struct Run {
    const char* name;
    Stream (*out)();
};

void PrintTo(const Run& row, std::ostream* os)
{
    *os << row.name;
}

Stream nullDevice()
{
    return {harness::openPath("/dev/null", O_WRONLY), {}, {}};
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
                         cases::rowName<Run>);

TEST(TranslatingLocale, LeavesTheWriteErrorsInEnglish)
{
    const std::string locale = cases::translatingLocale();
    if (locale.empty()) {
        GTEST_SKIP() << cases::kNoTranslatingLocale;
    }
    for (const Unwritable& sink : kUnwritable) {
        const Stream out = sink.open();
        harness::Child child = cases::inLocale(wordlist(), locale);
        giveStdout(child, out);
        EXPECT_THAT(child.run(), reports(writeError(sink.error)))
            << sink.name << " under " << locale;
    }
}

} // namespace
