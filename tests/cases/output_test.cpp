// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The line: exactly its 22 bytes on every kind of stdout, in one write(2).

#include "wordlist.h"

namespace {

using cases::kLine;
using cases::printsTheLine;
using cases::wordlist;
using harness::Sink;

struct Stdout {
    const char* name;
    Sink (*make)();
};

void PrintTo(const Stdout& row, std::ostream* os)
{
    *os << row.name;
}

class OnEachStdout : public testing::TestWithParam<Stdout> {};

// A terminal makes the output line buffered rather than fully buffered.
TEST_P(OnEachStdout, TheLineIsWrittenExactly)
{
    harness::Child child = wordlist();
    child.out = GetParam().make();
    if (!child.out.unavailable().empty()) {
        GTEST_SKIP() << child.out.unavailable();
    }
    EXPECT_THAT(child.run(), printsTheLine());
}

INSTANTIATE_TEST_SUITE_P(Sinks, OnEachStdout,
                         testing::Values(Stdout{"RegularFile", Sink::file},
                                         Stdout{"Pipe", Sink::pipe},
                                         Stdout{"Terminal", Sink::terminal},
                                         Stdout{"Socket", Sink::records}),
                         cases::rowName<Stdout>);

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

} // namespace
