// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Nothing is read: arguments, environment and stdin change nothing, and
// stdin is left as it was.

#include "wordlist.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using cases::printsTheLine;
using cases::wordlist;
using harness::Fd;

struct Invocation {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> env; // added to the sanitizer settings
};

class AnyInvocation : public testing::TestWithParam<Invocation> {};

TEST_P(AnyInvocation, PrintsTheSameLine)
{
    harness::Child child = wordlist();
    child.argv = GetParam().argv;
    child.env.insert(child.env.end(), GetParam().env.begin(), GetParam().env.end());
    EXPECT_THAT(child.run(), printsTheLine());
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, AnyInvocation,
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
                    Invocation{"LongArgument", {"wordlist", std::string(100000, 'x')}, {}},
                    Invocation{"Locale", {"wordlist"}, {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8"}},
                    Invocation{"PosixlyCorrect", {"wordlist"}, {"POSIXLY_CORRECT=1"}},
                    Invocation{"Junk", {"wordlist"}, {"=", "NOEQUALS", "WORDLIST=five, six"}},
                    Invocation{"Settings",
                               {"wordlist"},
                               {"WORDLIST_SEPARATOR=;", "WORDLIST_OPTIONS=--version", "COLUMNS=5",
                                "TERM=dumb", "NO_COLOR=1"}}),
    harness::rowName);

// The program asks for no environment variable once its main has begun: a
// variable it asked for could change what it does.
TEST(Environment, NoVariableIsAskedForOnceMainRuns)
{
    for (const std::string& why :
         {cases::callsUnseen(),
          cases::underLauncher("whose own programs would show their calls too")}) {
        if (!why.empty()) {
            GTEST_SKIP() << why;
        }
    }
    harness::Child child = cases::showingCalls(wordlist());
    child.env.insert(child.env.end(), {"WORDLIST_SEPARATOR=;", "POSIXLY_CORRECT=1",
                                       "LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8", "HOME=/"});
    EXPECT_THAT(child.run(), testing::AllOf(harness::endedAs(harness::exitedWith(0)),
                                            harness::wroteOnStdout(std::string(cases::kLine)),
                                            harness::stderrWrites(testing::ElementsAre("main\n"))));
}

class AnyArgv0 : public testing::TestWithParam<Invocation> {};

TEST_P(AnyArgv0, PrintsTheSameLine)
{
    if (const std::string why = cases::underLauncher("which cannot pass argv[0] on");
        !why.empty()) {
        GTEST_SKIP() << why;
    }
    harness::Child child = wordlist();
    child.argv = GetParam().argv;
    EXPECT_THAT(child.run(), printsTheLine());
}

// EmptyArgv execs with no argument at all: argc 0 on Linux before 5.18, and
// argc 1 with an empty argv[0] since.
INSTANTIATE_TEST_SUITE_P(Argv0, AnyArgv0,
                         testing::Values(Invocation{"EmptyArgv", {}, {}},
                                         Invocation{"EmptyArgv0", {""}, {}},
                                         Invocation{"OtherArgv0", {"/some/other/name"}, {}}),
                         harness::rowName);

// The child's stdin, and the input that waits on it. The test holds the
// other end of a pipe or terminal open, so a program that read stdin would
// wait until the deadline or take some of the input.
struct Input {
    Fd child;
    Fd other; // a pipe's write end, or a terminal's master
    std::string waiting;
    std::string unavailable;
};

// A regular file open for reading and writing, as `<>` opens it, at its
// start: a read would move its offset, a write change what it holds.
Input fileWithInput()
{
    Input input{harness::temporaryFile(), Fd(), "one, two\nthree\n", ""};
    if (::pwrite(input.child.get(), input.waiting.data(), input.waiting.size(), 0) !=
        static_cast<ssize_t>(input.waiting.size())) {
        ADD_FAILURE() << "pwrite: " << std::strerror(errno);
    }
    return input;
}

Input pipeWithInput()
{
    harness::Channel pipe = harness::makePipe();
    Input input{std::move(pipe.readEnd), std::move(pipe.writeEnd), "one, two\nthree\n", ""};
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
    Input input{std::move(tty.slave), std::move(tty.master), typed, tty.unavailable};
    if (!input.unavailable.empty() || typed.empty()) {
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
};

class UnreadStdin : public testing::TestWithParam<Stdin> {};

TEST_P(UnreadStdin, IsLeftAsItWas)
{
    Input input = GetParam().make();
    if (!input.unavailable.empty()) {
        GTEST_SKIP() << input.unavailable;
    }
    harness::Child child = wordlist();
    child.in = input.child.get();
    const harness::Result result = child.run();
    EXPECT_THAT(result, printsTheLine());
    EXPECT_EQ(harness::unread(input.child.get()), input.waiting) << result;
}

INSTANTIATE_TEST_SUITE_P(Stdin, UnreadStdin,
                         testing::Values(Stdin{"FileWithInput", fileWithInput},
                                         Stdin{"PipeWithInput", pipeWithInput},
                                         Stdin{"TerminalNothingTyped", terminalNothingTyped},
                                         Stdin{"TerminalLineTyped", terminalLineTyped}),
                         harness::rowName);

TEST(ClosedStdin, ChangesNothing)
{
    harness::Child child = wordlist();
    child.in = -1;
    EXPECT_THAT(child.run(), printsTheLine());
}

} // namespace
