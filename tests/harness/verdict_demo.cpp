// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The cases that a-failing-case-is-never-a-skip has CTest run: one fails
// while the child it runs writes GoogleTest's skip marker on each stream and
// on a launcher's log, so that each way a failure shows what a child wrote
// shows the marker, and one skips. They are not the suite's.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8, which GoogleTest prints again as it stands, line feeds and all.
const std::string kMarker = "\xc3\xa9\n[  SKIPPED ] Fake.Test (0 ms)\n";

TEST(Verdict, FailsPrintingTheSkipMarker)
{
    harness::Child child;
    child.program = HARNESS_PROBE_PATH;
    child.argv = {"probe", "write-out", kMarker};
    child.env = harness::sanitizerSettings();
    child.env.push_back("MARKER=" + kMarker);
    child.launcher = {"sh", "-c",
                      R"(printf %s "$MARKER" >&3 && printf %s "$MARKER" >&2 && exec "$0" "$@")"};
    const harness::Result result = child.run();
    EXPECT_THAT(result, testing::AllOf(harness::endedAs(harness::exitedWith(1)),
                                       harness::wroteOnStdout(""), harness::wroteOnStderr("")));
    EXPECT_EQ(result.out, "") << result;
}

TEST(Verdict, Skips)
{
    GTEST_SKIP() << "as it should";
}

} // namespace
