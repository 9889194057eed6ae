// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Nothing is read: arguments, environment and stdin change nothing, and
// stdin is left as it was.

#include "wordlist.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

void PrintTo(const Invocation& row, std::ostream* os)
{
    *os << row.name;
}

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
                    Invocation{"Version", {"wordlist", "--version"}, {}},
                    Invocation{"ShortOptionsAndDashes", {"wordlist", "-h", "-", "--", "-x"}, {}},
                    Invocation{"EmptyArgument", {"wordlist", ""}, {}},
                    Invocation{"Words", {"wordlist", "five", "six", "one, two"}, {}},
                    Invocation{"LongArgument", {"wordlist", std::string(100000, 'x')}, {}},
                    Invocation{"Locale", {"wordlist"}, {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8"}},
                    Invocation{"PosixlyCorrect", {"wordlist"}, {"POSIXLY_CORRECT=1"}},
                    Invocation{"Junk", {"wordlist"}, {"=", "NOEQUALS", "WORDLIST=five, six"}}),
    cases::rowName<Invocation>);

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
                         cases::rowName<Invocation>);

// The child's stdin, and the input that waits on it. The test holds the
// other end open, so a program that read stdin would wait until the deadline
// or take some of the input.
struct Input {
    Fd child;
    Fd other; // a pipe's write end, or a terminal's master
    std::string waiting;
    std::string unavailable;
};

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

void PrintTo(const Stdin& row, std::ostream* os)
{
    *os << row.name;
}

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
    EXPECT_EQ(harness::pending(input.child.get()), static_cast<int>(input.waiting.size()))
        << result;
}

INSTANTIATE_TEST_SUITE_P(Stdin, UnreadStdin,
                         testing::Values(Stdin{"PipeWithInput", pipeWithInput},
                                         Stdin{"TerminalNothingTyped", terminalNothingTyped},
                                         Stdin{"TerminalLineTyped", terminalLineTyped}),
                         cases::rowName<Stdin>);

TEST(ClosedStdin, ChangesNothing)
{
    harness::Child child = wordlist();
    child.in = -1;
    EXPECT_THAT(child.run(), printsTheLine());
}

} // namespace
