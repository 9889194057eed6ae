// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The line: exactly its 22 bytes on every kind of stdout, in one write(2),
// and what stdout held before left as it was.

#include "wordlist.h"

namespace {

using cases::kLine;
using cases::printsTheLine;
using cases::wordlist;
using harness::Sink;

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
};

class OnEachStdout : public testing::TestWithParam<Stdout> {};

// A terminal makes the output line buffered rather than fully buffered.
TEST_P(OnEachStdout, TheLineIsWrittenExactly)
{
    harness::Child child = wordlist();
    child.out = GetParam().make();
    if (!child.out.unavailable().empty()) {
        GTEST_SKIP() << child.out.unavailable();
    }
    EXPECT_THAT(child.run(), printsTheLine(GetParam().arrives));
}

INSTANTIATE_TEST_SUITE_P(Sinks, OnEachStdout,
                         testing::Values(Stdout{"RegularFile", Sink::file, std::string(kLine)},
                                         Stdout{"FileAppendedTo", appendingToALog,
                                                kHeld + std::string(kLine)},
                                         Stdout{"Pipe", Sink::pipe, std::string(kLine)},
                                         Stdout{"Terminal", Sink::terminal, kOnATerminal},
                                         Stdout{"Socket", Sink::records, std::string(kLine)}),
                         harness::rowName);

TEST(Line, LeavesInOneWrite)
{
    // One write(2) keeps the line whole where other writers share the pipe
    // or socket: the run's single record must be the whole line.
    harness::Child child = wordlist();
    child.out = Sink::records();
    EXPECT_THAT(child.run(),
                testing::AllOf(harness::endedAs(harness::exitedWith(0)),
                               harness::stdoutWrites(testing::ElementsAre(std::string(kLine)))));
}

// A write on stdout that comes up short, as on a pipe with little room: the
// rest follows, once and in order.
TEST(ShortWriteOnStdout, IsFinished)
{
    constexpr std::size_t room = 10;
    harness::Child child = wordlist();
    child.out = Sink::records();
    child.shortWrite = harness::Child::ShortWrite{1, room};
    if (const std::string why = child.unavailable(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    EXPECT_THAT(child.run(), testing::AllOf(harness::endedAs(harness::exitedWith(0)),
                                            harness::stdoutWrites(testing::ElementsAre(
                                                std::string(kLine.substr(0, room)),
                                                std::string(kLine.substr(room))))));
}

} // namespace
