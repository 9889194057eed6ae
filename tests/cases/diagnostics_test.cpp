// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's DIAGNOSTICS: each message, which starts with
// "wordlist: " under any name, leaves in a single write(2) on stderr, stderr
// being stdout too; a short write is finished, a write that fails or writes
// nothing ends it; where stderr cannot be written either, the status alone
// tells, and a full pipe is not waited for. Running out of memory is
// reported at each node, and nothing is written on stdout.

#include "wordlist.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

using cases::failingNew;
using cases::kLine;
using cases::kOutOfMemory;
using cases::printsTheLine;
using cases::reports;
using cases::wordlist;
using cases::writeError;
using harness::endedAs;
using harness::exitedWith;
using harness::Fd;
using harness::Sink;
using testing::AllOf;
using testing::ElementsAre;

Fd deviceFull()
{
    return harness::openPath("/dev/full", O_WRONLY);
}

// A write error, on a stdout that every run of the test binary shares.
harness::Child writeErrorRun()
{
    static const Fd full = deviceFull();
    harness::Child child = wordlist();
    child.out = Sink::given(full.get());
    return child;
}

harness::Child outOfMemoryRun()
{
    return failingNew(1);
}

struct Message {
    const char* name;
    harness::Child (*run)();
    std::string says;
    harness::Needs needs;
};

class EachMessage : public testing::TestWithParam<Message> {};

// A write on stderr that comes up short, as one cut by a signal may, and a
// next one that succeeds: the rest of the message follows, once and in order.
TEST_P(EachMessage, IsFinishedAfterAShortWrite)
{
    HARNESS_REQUIRE(GetParam().needs);
    constexpr std::size_t room = 10;
    harness::Child child = GetParam().run();
    child.answers = {{SYS_write, STDERR_FILENO, 0, 1, 0, room, 0}};
    HARNESS_REQUIRE(child);
    const std::string& message = GetParam().says;
    EXPECT_THAT(child.run(),
                AllOf(endedAs(exitedWith(1)), harness::stderrWrites(ElementsAre(
                                                  message.substr(0, room), message.substr(room)))));
}

// A write that writes nothing ends the attempt, as a write that fails does:
// stderr is not tried again.
TEST_P(EachMessage, EndsWhereAWriteWritesNothing)
{
    HARNESS_REQUIRE(GetParam().needs);
    harness::Child child = GetParam().run();
    child.answers = {{SYS_write, STDERR_FILENO, 0, 1, 0, 0, 0}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(endedAs(exitedWith(1)), harness::stderrWrites(ElementsAre())));
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, EachMessage,
    testing::Values(
        Message{"WriteError", writeErrorRun, writeError(ENOSPC), {}},
        Message{"OutOfMemory", outOfMemoryRun, std::string(kOutOfMemory), {&cases::kBuiltProgram}}),
    harness::rowName);

// stderr is the open file that stdout is, as 2>&1 makes it, and stdout's
// write or close fails: the message arrives there all the same, after what
// did arrive of the line.
struct Shared {
    const char* name;
    void (*fail)(harness::Child& child);
    std::vector<std::string> arrive;
};

const std::vector<Shared> kShared = {
    {"WriteFails",
     [](harness::Child& child) { child.answers = {harness::failingWrites(STDOUT_FILENO, ENOSPC)}; },
     {writeError(ENOSPC)}},
    {"CloseFails",
     [](harness::Child& child) { child.answers = {harness::failingClose(STDOUT_FILENO, EDQUOT)}; },
     {std::string(kLine), writeError(EDQUOT)}},
};

class StderrAsStdout : public testing::TestWithParam<Shared> {};

TEST_P(StderrAsStdout, StillHasTheMessage)
{
    harness::Child child = wordlist();
    child.out = Sink::records();
    child.err = Sink::asStdout();
    GetParam().fail(child);
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(exitedWith(1)), harness::stdoutWrites(GetParam().arrive)));
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, StderrAsStdout, testing::ValuesIn(kShared), harness::rowName);

// A write that fails ends the message where it was cut, as beyond a
// file-size limit with SIGXFSZ ignored: what fit stays, and the rest is
// tried once.
TEST(Diagnostics, AMessageCutByAFailedWriteStaysCut)
{
    HARNESS_REQUIRE(cases::kFileSizeLimit);
    harness::Child child = cases::traced(writeErrorRun());
    child.err = Sink::fileHolding(cases::kHeld);
    child.fileSize = cases::kLimit;
    child.ignored = {SIGXFSZ};
    HARNESS_REQUIRE(child, cases::kNoLauncher);
    const std::string message = writeError(ENOSPC);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(exitedWith(1)),
                      harness::wroteOnStderr(message.substr(0, cases::kRoom)),
                      harness::triedOnStderr(ElementsAre(message, message.substr(cases::kRoom)))));
}

// A write error after part of the line, or all of it, was written: what
// was written stays, and the message says why the rest was not, or the
// close failed.
struct Before {
    const char* name;
    std::vector<harness::Answer> answers;
    std::string arrived;
    int error;
};

constexpr std::size_t kPart = 10;

class AWriteError : public testing::TestWithParam<Before> {};

TEST_P(AWriteError, MayComeAfterPartOfTheLineOrAllOfIt)
{
    harness::Child child = wordlist();
    child.out = Sink::records();
    child.answers = GetParam().answers;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(cases::reports(writeError(GetParam().error)),
                                   harness::wroteOnStdout(GetParam().arrived)));
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostics, AWriteError,
    testing::Values(Before{"NoneOfIt", {harness::failingWrites(STDOUT_FILENO, ENOSPC)}, "", ENOSPC},
                    Before{"PartOfIt",
                           {{SYS_write, STDOUT_FILENO, 0, 1, 0, kPart, 0},
                            harness::failingWrites(STDOUT_FILENO, ENOSPC)},
                           std::string(kLine.substr(0, kPart)),
                           ENOSPC},
                    Before{"AllOfIt",
                           {harness::failingClose(STDOUT_FILENO, EDQUOT)},
                           std::string(kLine),
                           EDQUOT}),
    harness::rowName);

struct Name {
    const char* name;
    std::vector<std::string> argv;
};

class UnderAnyName : public testing::TestWithParam<Name> {};

TEST_P(UnderAnyName, TheMessageStartsWithWordlist)
{
    HARNESS_REQUIRE(cases::kNoLauncher);
    harness::Child child = writeErrorRun();
    child.argv = GetParam().argv;
    EXPECT_THAT(child.run(), reports(writeError(ENOSPC)));
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, UnderAnyName,
                         testing::Values(Name{"Short", {"wl"}}, Name{"Path", {"/usr/bin/other"}},
                                         Name{"EmptyArgv", {}}),
                         harness::rowName);

// Where stderr cannot be written either, the status alone tells.
struct Both {
    const char* name;
    Sink (*out)(const Fd& full);
    Sink (*err)(const Fd& full);
    std::vector<harness::Answer> answers;
};

Sink full(const Fd& device)
{
    return Sink::given(device.get());
}

Sink closed(const Fd& /*device*/)
{
    return Sink::closed();
}

Sink nullDevice(const Fd& /*device*/)
{
    static const Fd null = harness::openPath("/dev/null", O_WRONLY);
    return Sink::given(null.get());
}

class AnUnwritableStderr : public testing::TestWithParam<Both> {};

TEST_P(AnUnwritableStderr, LeavesTheStatusToTell)
{
    const Fd device = deviceFull();
    harness::Child child = wordlist();
    child.out = GetParam().out(device);
    child.err = GetParam().err(device);
    child.answers = GetParam().answers;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(endedAs(exitedWith(1)), harness::leftTheStreamsAsTheyWere()));
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, AnUnwritableStderr,
                         testing::Values(Both{"StdoutFullStderrClosed", full, closed, {}},
                                         Both{"StdoutFullStderrFull", full, full, {}},
                                         Both{"BothClosed", closed, closed, {}},
                                         Both{"QuotaExceededAtCloseStderrClosed",
                                              nullDevice,
                                              closed,
                                              {harness::failingClose(STDOUT_FILENO, EDQUOT)}}),
                         harness::rowName);

// A full pipe that does not block, on stderr: the message's one write fails,
// and nothing waits for the pipe to drain, or tries again: the run makes no
// call but those it needs.
TEST(Diagnostics, AFullNonBlockingStderrIsTriedOnceAndNotWaitedFor)
{
    harness::Channel pipe = harness::makePipe();
    const std::size_t filled = harness::fill(pipe.writeEnd.get());
    harness::Child child = cases::traced(writeErrorRun());
    child.err = Sink::given(pipe.writeEnd.get());
    HARNESS_REQUIRE(child, cases::ownCalls());
    const harness::Result result = child.run();
    EXPECT_THAT(result, AllOf(endedAs(exitedWith(1)),
                              harness::triedOnStderr(ElementsAre(writeError(ENOSPC))),
                              cases::asksOnlyForWhatItNeeds()));
    EXPECT_EQ(harness::unread(pipe.readEnd.get()).size(), filled) << result;
}

// --- Running out of memory -----------------------------------------------------

class OutOfMemoryAtNode : public testing::TestWithParam<unsigned> {};

TEST_P(OutOfMemoryAtNode, IsReportedAndNothingIsWritten)
{
    HARNESS_REQUIRE(cases::kBuiltProgram);
    EXPECT_THAT(failingNew(GetParam()).run(),
                AllOf(reports(kOutOfMemory), harness::wroteOnStdout("")));
}

INSTANTIATE_TEST_SUITE_P(Diagnostics, OutOfMemoryAtNode, testing::Values(1U, 2U, 3U, 4U),
                         testing::PrintToStringParamName());

// The four nodes are the program's only operator new calls.
TEST(Diagnostics, NoMemoryIsNeededOnceTheListIsBuilt)
{
    HARNESS_REQUIRE(cases::kBuiltProgram);
    EXPECT_THAT(failingNew(5).run(), printsTheLine());
}

TEST(Diagnostics, OutOfMemoryIsSaidInEnglishInAnyLocale)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, cases::kTranslatingLocale);
    EXPECT_THAT(cases::inTranslatingLocale(failingNew(1)).run(), reports(kOutOfMemory));
}

} // namespace
