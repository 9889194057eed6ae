// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The short write's own tests: it cuts the first long write on stderr, and
// nothing else, or a case that relies on it would test less than it says.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using harness::endedAs;
using harness::exitedWith;
using testing::AllOf;
using testing::ElementsAre;

harness::Child probe(const std::string& command, const std::string& text, const char* room)
{
    harness::Child child;
    child.program = HARNESS_PROBE_PATH;
    child.argv = {"probe", command, text};
    child.env = harness::sanitizerSettings();
    child.env.emplace_back("LD_PRELOAD=" SHORT_WRITE_PATH);
    child.env.push_back(std::string("WORDLIST_SHORT_WRITE=") + room);
    child.out = harness::Sink::records();
    return child;
}

TEST(ShortWrite, CutsTheFirstLongWriteOnStderrOnly)
{
    // The probe finishes a short write with another write of the rest.
    EXPECT_THAT(probe("say-err", "abcdefghijklmnopqrstuvwxy", "10").run(),
                AllOf(endedAs(exitedWith(0)),
                      harness::stderrWrites(ElementsAre("abcdefghij", "klmnopqrstuvwxy"))));
    EXPECT_THAT(probe("say-err", "abcdefghij", "10").run(),
                harness::stderrWrites(ElementsAre("abcdefghij")));
    EXPECT_THAT(probe("write-out", "abcdefghijklmnop", "10").run(),
                harness::stdoutWrites(ElementsAre("abcdefghijklmnop")));
}

TEST(ShortWrite, CutsNothingWithoutARoom)
{
    EXPECT_THAT(probe("say-err", "abcdefghijklmnop", "").run(),
                harness::stderrWrites(ElementsAre("abcdefghijklmnop")));
}

} // namespace
