// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The child's streams: each kind of sink carries the bytes, and write by
// write where it shows writes; how the child leaves each stream, its status
// flags and a terminal's every setting, is reported where it differs; the
// child gets its three streams and no other descriptor.

#include "stand_in_child.h"

#include "calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Result;
using harness::Sink;
using harness::wroteOnStdout;
using self::standIn;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

struct Kind {
    const char* name;
    Sink (*make)();
    std::string arrives; // of the stand-in's "one\n", "two\r\n" and "\t\x01"
};

Sink appendingToText()
{
    return Sink::appending("held\n");
}

class EachSink : public testing::TestWithParam<Kind> {};

TEST_P(EachSink, CarriesTheBytesAsTheStreamPassesThemOn)
{
    Child child = standIn({"write-out", "one\n", "two\r\n", "\t\x01"});
    child.out = GetParam().make();
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout(GetParam().arrives),
                      harness::leftTheStreamsAsTheyWere()));
}

// A terminal in the settings a new one has translates each line feed.
INSTANTIATE_TEST_SUITE_P(
    Streams, EachSink,
    testing::Values(Kind{"File", Sink::file, "one\ntwo\r\n\t\x01"},
                    Kind{"Appending", appendingToText, "held\none\ntwo\r\n\t\x01"},
                    Kind{"Pipe", Sink::pipe, "one\ntwo\r\n\t\x01"},
                    Kind{"Records", Sink::records, "one\ntwo\r\n\t\x01"},
                    Kind{"Terminal", Sink::terminal, "one\r\ntwo\r\r\n\t\x01"}),
    harness::rowName);

// A write of no bytes is a record too, and not the end of the stream, also
// as the last write, which arrives with the end.
struct Recorded {
    const char* name;
    const char* command;
    Sink Child::*sink;
    std::vector<std::string> Result::*writes;
};

class ARecordsSink : public testing::TestWithParam<Recorded> {};

TEST_P(ARecordsSink, ShowsEachWriteWithItsBoundaries)
{
    Child child = standIn({GetParam().command, "a", "", "bc", "def\n", ""});
    child.*GetParam().sink = Sink::records();
    const Result result = child.run();
    EXPECT_THAT(result.*GetParam().writes, ElementsAre("a", "", "bc", "def\n", "")) << result;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ARecordsSink,
    testing::Values(Recorded{"Stdout", "write-out", &Child::out, &Result::outWrites},
                    Recorded{"Stderr", "write-err", &Child::err, &Result::errWrites}),
    harness::rowName);

// Where a file is open for appending, a write at an offset lands at its end.
TEST(Streams, AnAppendingFileIsWrittenAtItsEnd)
{
    Child child = standIn({"syscall", std::to_string(SYS_pwrite64), "1", "s:text", "4", "0"});
    child.out = Sink::appending("held\n");
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout("held\ntext")));
}

TEST(Streams, AFilledPipeTakesNoMoreBytes)
{
    const harness::Channel pipe = harness::makePipe();
    EXPECT_GT(harness::fill(pipe.writeEnd.get()), 0U);
    EXPECT_EQ(::write(pipe.writeEnd.get(), "x", 1), -1);
    EXPECT_EQ(errno, EAGAIN);
}

TEST(Streams, AGivenDescriptorGetsTheWritesAndIsNotRead)
{
    harness::Channel pipe = harness::makePipe();
    Child child = standIn({"write-out", "given\n"});
    child.out = Sink::given(pipe.writeEnd.get());
    const Result result = child.run();
    EXPECT_THAT(result, AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout("")));
    pipe.writeEnd = harness::Fd();
    EXPECT_EQ(harness::unread(pipe.readEnd.get()), "given\n") << result;
}

TEST(Streams, StderrAsStdoutIsTheSameOpenFile)
{
    Child child = standIn({"write-err", "on stderr"});
    child.out = Sink::records();
    child.err = Sink::asStdout();
    const Result result = child.run();
    EXPECT_THAT(result,
                AllOf(harness::stdoutWrites(ElementsAre("on stderr")), harness::wroteOnStderr("")));
}

// How the child leaves a stream: a status flag it sets on each kind of
// stream, and each setting of a terminal, on stdout and on stdin.
struct Change {
    const char* name;
    std::vector<std::string> args;
    Sink (*out)();
    bool terminalStdin;
    const char* says;
};

const std::vector<Change> kChanges = {
    {"FileAppend", {"set-flag", "1", "append"}, Sink::file, false, "stdout's status flags"},
    {"PipeAsync", {"set-flag", "1", "async"}, Sink::pipe, false, "stdout's status flags"},
    {"PipeDirect", {"set-flag", "1", "direct"}, Sink::pipe, false, "stdout's status flags"},
    {"FileNoatime", {"set-flag", "1", "noatime"}, Sink::file, false, "stdout's status flags"},
    {"PipeNonBlocking", {"set-flag", "1", "nonblock"}, Sink::pipe, false, "stdout's status flags"},
    {"RecordsNonBlocking",
     {"set-flag", "1", "nonblock"},
     Sink::records,
     false,
     "stdout's status flags"},
    {"StderrNonBlocking",
     {"set-flag", "2", "nonblock"},
     Sink::file,
     false,
     "stderr's status flags"},
    {"StdinNonBlocking", {"set-flag", "0", "nonblock"}, Sink::file, true, "stdin's status flags"},
    {"TerminalNonBlocking",
     {"set-flag", "1", "nonblock"},
     Sink::terminal,
     false,
     "stdout's status flags"},
    {"TerminalIflag", {"tty", "1", "iflag"}, Sink::terminal, false, "stdout's terminal c_iflag"},
    {"TerminalOflag", {"tty", "1", "oflag"}, Sink::terminal, false, "stdout's terminal c_oflag"},
    {"TerminalCflag", {"tty", "1", "cflag"}, Sink::terminal, false, "stdout's terminal c_cflag"},
    {"TerminalLflag", {"tty", "1", "lflag"}, Sink::terminal, false, "stdout's terminal c_lflag"},
    {"TerminalCc", {"tty", "1", "cc"}, Sink::terminal, false, "stdout's terminal c_cc"},
    {"TerminalOutputSpeed",
     {"tty", "1", "ospeed"},
     Sink::terminal,
     false,
     "stdout's terminal output speed"},
    {"TerminalInputSpeed",
     {"tty", "1", "ispeed"},
     Sink::terminal,
     false,
     "stdout's terminal input speed"},
    {"StdinTerminalLflag", {"tty", "0", "lflag"}, Sink::file, true, "stdin's terminal c_lflag"},
};

class EachChange : public testing::TestWithParam<Change> {};

TEST_P(EachChange, OfAStreamIsReported)
{
    Child child = standIn(GetParam().args);
    child.out = GetParam().out();
    HARNESS_REQUIRE(child, GetParam().terminalStdin ? harness::Needs{&harness::kPseudoTerminal}
                                                    : harness::Needs{});
    // stdin is a pipe or a terminal of the test's own, which it keeps.
    harness::Channel pipe = harness::makePipe();
    harness::Terminal tty;
    if (GetParam().terminalStdin) {
        tty = harness::openTerminal();
    }
    child.in = GetParam().terminalStdin ? tty.slave.get() : pipe.readEnd.get();
    const Result result = child.run();
    EXPECT_THAT(result, AllOf(endedAs(harness::exitedWith(0)),
                              testing::Field(&Result::changed, HasSubstr(GetParam().says))));
}

INSTANTIATE_TEST_SUITE_P(Streams, EachChange, testing::ValuesIn(kChanges), harness::rowName);

TEST(Streams, UnreadIsTheRestOfAFileOrWhatWaitsOnAPipe)
{
    const harness::Fd file = harness::temporaryFile();
    ASSERT_EQ(::write(file.get(), "abcdef", 6), 6);
    ASSERT_EQ(::lseek(file.get(), 2, SEEK_SET), 2);
    EXPECT_EQ(harness::unread(file.get()), "cdef");
    const harness::Channel pipe = harness::makePipe();
    ASSERT_EQ(::write(pipe.writeEnd.get(), "ab", 2), 2);
    // The write end stays open: a read that waited would wait for ever.
    EXPECT_EQ(harness::unread(pipe.readEnd.get()), "ab");
    EXPECT_EQ(harness::unread(pipe.readEnd.get()), "");
}

TEST(Streams, StdinIsTheGivenOne)
{
    harness::Channel pipe = harness::makePipe();
    ASSERT_EQ(::write(pipe.writeEnd.get(), "typed\n", 6), 6);
    pipe.writeEnd = harness::Fd();
    Child child = standIn({"cat"});
    child.in = pipe.readEnd.get();
    EXPECT_THAT(child.run(), wroteOnStdout("typed\n"));
}

// Descriptors of this process that a child would inherit, without
// close-on-exec: the first two above the standard streams, where a run's log
// goes and the next, whatever this process held there before, which comes
// back afterwards; and one far above.
class Inheritable : public testing::Test {
protected:
    void SetUp() override
    {
        for (const int fd : {harness::kLog, harness::kLog + 1}) {
            held_.emplace_back(fd, harness::Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 10)));
            ASSERT_EQ(::dup2(STDIN_FILENO, fd), fd);
        }
        high_ = harness::Fd(::fcntl(STDIN_FILENO, F_DUPFD, 1000));
        ASSERT_GE(high_.get(), 0);
    }

    void TearDown() override
    {
        for (const auto& [fd, held] : held_) {
            if (held.get() >= 0) {
                ::dup2(held.get(), fd);
            } else {
                ::close(fd);
            }
        }
    }

private:
    std::vector<std::pair<int, harness::Fd>> held_;
    harness::Fd high_;
};

TEST_F(Inheritable, DescriptorsStayWithTheCaller)
{
    EXPECT_THAT(standIn({"fds"}).run(), wroteOnStdout("0\n1\n2\n"));
}

TEST_F(Inheritable, ClosedStreamsStayClosed)
{
    Child closed = standIn({"fds"});
    closed.in = -1;
    closed.err = Sink::closed();
    EXPECT_THAT(closed.run(), wroteOnStdout("1\n"));
}

TEST_F(Inheritable, DescriptorsStayWithTheCallerButTheLog)
{
    Child child = standIn({"fds"});
    child.log = true;
    EXPECT_THAT(child.run(), wroteOnStdout("0\n1\n2\n3\n"));
}

// Linux before 5.11, or a seccomp profile, refuses close_range.
TEST_F(Inheritable, DescriptorsStayWithTheCallerWithoutCloseRange)
{
    Child child = standIn({"fds"});
    child.answers = {{harness::calls::kCloseRange, std::nullopt, 0, 0, EPERM, std::nullopt, 0}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), wroteOnStdout("0\n1\n2\n"));
}

TEST_F(Inheritable, DescriptorsStayWithTheCallerButTheLogWithoutCloseRange)
{
    Child child = standIn({"fds"});
    child.log = true;
    child.answers = {{harness::calls::kCloseRange, std::nullopt, 0, 0, EPERM, std::nullopt, 0}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), wroteOnStdout("0\n1\n2\n3\n"));
}

} // namespace
