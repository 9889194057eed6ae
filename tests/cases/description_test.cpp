// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's DESCRIPTION: the line, its 22 bytes on every kind of
// stdout, in a single write(2), whatever the arguments, with standard input
// never read.

#include "wordlist.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

using cases::kLine;
using cases::printsTheLine;
using cases::wordlist;
using harness::Fd;
using harness::Sink;
using testing::AllOf;
using testing::ElementsAre;

static_assert(kLine.size() == 22 && kLine.back() == '\n',
              "the line is 22 bytes, the last a line feed");

// A new terminal shows each line feed as a carriage return and a line feed.
const std::string kOnATerminal = std::string(kLine.substr(0, kLine.size() - 1)) + "\r\n";
const std::string kHeld = "an earlier entry\n";

Sink appendingToALog()
{
    return Sink::appending(kHeld);
}

struct Stdout {
    const char* name;
    Sink (*make)();
    std::string arrives;
    std::vector<std::string> writes; // as a records sink shows them, or none
};

class TheLine : public testing::TestWithParam<Stdout> {};

// A terminal makes the output line buffered rather than fully buffered.
TEST_P(TheLine, IsWrittenExactly)
{
    harness::Child child = wordlist();
    child.out = GetParam().make();
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(printsTheLine(GetParam().arrives), harness::stdoutWrites(GetParam().writes)));
}

// One write(2) keeps the line whole where other writers share the stream.
TEST_P(TheLine, LeavesInASingleWrite)
{
    harness::Child child = cases::traced(wordlist());
    child.out = GetParam().make();
    HARNESS_REQUIRE(child, cases::kNoLauncher);
    EXPECT_THAT(child.run(), AllOf(printsTheLine(GetParam().arrives),
                                   harness::triedOnStdout(ElementsAre(std::string(kLine)))));
}

INSTANTIATE_TEST_SUITE_P(
    Description, TheLine,
    testing::Values(Stdout{"RegularFile", Sink::file, std::string(kLine), {}},
                    Stdout{"FileAppendedTo", appendingToALog, kHeld + std::string(kLine), {}},
                    Stdout{"Pipe", Sink::pipe, std::string(kLine), {}},
                    Stdout{"Terminal", Sink::terminal, kOnATerminal, {}},
                    Stdout{"Socket", Sink::records, std::string(kLine), {std::string(kLine)}}),
    harness::rowName);

// A write on stdout that comes up short, as one cut by a signal may: the
// rest follows, once and in order.
TEST(Description, TheLineIsFinishedAfterAShortWrite)
{
    constexpr std::size_t room = 10;
    harness::Child child = wordlist();
    child.out = Sink::records();
    child.answers = {{SYS_write, STDOUT_FILENO, 0, 1, 0, room, 0}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(harness::endedAs(harness::exitedWith(0)),
                      harness::stdoutWrites(ElementsAre(std::string(kLine.substr(0, room)),
                                                        std::string(kLine.substr(room))))));
}

struct Invocation {
    const char* name;
    std::vector<std::string> argv;
    harness::Needs needs;
};

class EveryArgument : public testing::TestWithParam<Invocation> {};

TEST_P(EveryArgument, IsIgnored)
{
    HARNESS_REQUIRE(GetParam().needs);
    harness::Child child = wordlist();
    child.argv = GetParam().argv;
    EXPECT_THAT(child.run(), printsTheLine());
}

// And where the line cannot be written: an option to keep quiet, say, would
// show there.
TEST_P(EveryArgument, IsIgnoredOnAWriteError)
{
    HARNESS_REQUIRE(GetParam().needs);
    const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    harness::Child child = wordlist();
    child.argv = GetParam().argv;
    child.out = Sink::given(full.get());
    EXPECT_THAT(child.run(), cases::reports(cases::writeError(ENOSPC)));
}

// EmptyArgv execs with no argument at all: argc 0 on Linux before 5.18, and
// argc 1 with an empty argv[0] since. A launcher cannot pass argv[0] on.
INSTANTIATE_TEST_SUITE_P(
    Description, EveryArgument,
    testing::Values(Invocation{"NoArguments", {"wordlist"}, {}},
                    Invocation{"Help", {"wordlist", "--help"}, {}},
                    Invocation{"ShortHelp", {"wordlist", "-h"}, {}},
                    Invocation{"Version", {"wordlist", "--version"}, {}},
                    Invocation{"ShortVersion", {"wordlist", "-V"}, {}},
                    Invocation{"Verbose", {"wordlist", "-v"}, {}},
                    Invocation{"Dash", {"wordlist", "-"}, {}},
                    Invocation{"DoubleDash", {"wordlist", "--"}, {}},
                    Invocation{"UnknownOption", {"wordlist", "--no-such-option"}, {}},
                    Invocation{"UnknownShortOptions", {"wordlist", "-xyz"}, {}},
                    Invocation{"OptionsAfterADoubleDash", {"wordlist", "--", "-h", "--help"}, {}},
                    Invocation{"EmptyArgument", {"wordlist", ""}, {}},
                    Invocation{"Words", {"wordlist", "five", "six", "one, two"}, {}},
                    Invocation{"Quiet", {"wordlist", "-q", "--quiet", "--silent"}, {}},
                    Invocation{"LongArgument", {"wordlist", std::string(100000, 'x')}, {}},
                    Invocation{"EmptyArgv", {}, {&cases::kNoLauncher}},
                    Invocation{"EmptyArgv0", {""}, {&cases::kNoLauncher}},
                    Invocation{"OtherArgv0", {"/some/other/name"}, {&cases::kNoLauncher}}),
    harness::rowName);

// The child's stdin, and the input that waits on it. The test holds the
// other end of a pipe or terminal open, so a program that read stdin would
// wait until the deadline or take some of the input.
struct Input {
    Fd child;
    Fd other; // a pipe's write end, or a terminal's master
    std::string waiting;
};

// A regular file open for reading and writing, as `<>` opens it, at its
// start: a read would move its offset, a write change what it holds.
Input fileWithInput()
{
    Input input{harness::temporaryFile(), Fd(), "one, two\nthree\n"};
    if (::pwrite(input.child.get(), input.waiting.data(), input.waiting.size(), 0) !=
        static_cast<ssize_t>(input.waiting.size())) {
        ADD_FAILURE() << "pwrite: " << std::strerror(errno);
    }
    return input;
}

Input pipeWithInput()
{
    harness::Channel pipe = harness::makePipe();
    Input input{std::move(pipe.readEnd), std::move(pipe.writeEnd), "one, two\nthree\n"};
    if (::write(input.other.get(), input.waiting.data(), input.waiting.size()) !=
        static_cast<ssize_t>(input.waiting.size())) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    return input;
}

// A terminal in its default, canonical mode, where a read waits for a line.
Input terminalWithTyped(const std::string& typed)
{
    harness::Terminal tty = harness::openTerminal();
    Input input{std::move(tty.slave), std::move(tty.master), typed};
    if (typed.empty()) {
        return input;
    }
    if (::write(input.other.get(), typed.data(), typed.size()) !=
        static_cast<ssize_t>(typed.size())) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    // The terminal passes typed input on asynchronously: wait until the
    // line can be read.
    pollfd line = {input.child.get(), POLLIN, 0};
    if (::poll(&line, 1, static_cast<int>(harness::kDeadline.count())) != 1) {
        ADD_FAILURE() << "the typed line did not reach the terminal";
    }
    return input;
}

Input terminalNothingTyped()
{
    return terminalWithTyped("");
}

Input terminalLineTyped()
{
    return terminalWithTyped("y\n");
}

struct Stdin {
    const char* name;
    Input (*make)();
    harness::Needs needs;
};

class StandardInput : public testing::TestWithParam<Stdin> {};

// What waits on stdin is left there, and the terminal as it was.
TEST_P(StandardInput, IsNotRead)
{
    HARNESS_REQUIRE(GetParam().needs);
    Input input = GetParam().make();
    harness::Child child = wordlist();
    child.in = input.child.get();
    const harness::Result result = child.run();
    EXPECT_THAT(result, printsTheLine());
    EXPECT_EQ(harness::unread(input.child.get()), input.waiting) << result;
}

INSTANTIATE_TEST_SUITE_P(
    Description, StandardInput,
    testing::Values(Stdin{"FileWithInput", fileWithInput, {}},
                    Stdin{"PipeWithInput", pipeWithInput, {}},
                    Stdin{
                        "TerminalNothingTyped", terminalNothingTyped, {&harness::kPseudoTerminal}},
                    Stdin{"TerminalLineTyped", terminalLineTyped, {&harness::kPseudoTerminal}}),
    harness::rowName);

TEST(Description, AClosedStandardInputChangesNothing)
{
    harness::Child child = wordlist();
    child.in = -1;
    EXPECT_THAT(child.run(), printsTheLine());
}

} // namespace
