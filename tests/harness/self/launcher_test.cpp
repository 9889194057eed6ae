// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A launcher: it runs the program with the program's arguments, but for
// argv[0], in the program's environment and its own, with a log of its own
// beside the streams, which stay as given; and the PID namespace launcher
// runs it as the first process there.

#include "stand_in_child.h"

#include <cerrno>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Sink;
using harness::wroteOnStdout;
using self::standIn;
using testing::AllOf;

// env is a launcher that passes the program on unchanged, with the
// variables it is given added to the environment; it is found on PATH.
TEST(Launcher, PassesTheArgumentsOnButArgv0)
{
    Child child = standIn({"args", "a b"});
    child.launcher = {"env", "ADDED=1"};
    child.argv[0] = "not passed on";
    EXPECT_THAT(child.run(), wroteOnStdout("3\n" HARNESS_STAND_IN_PATH "\nargs\na b\n"));
}

TEST(Launcher, RunsTheProgramInItsEnvironment)
{
    Child child = standIn({"env"});
    child.env = {"GIVEN=1"};
    child.launcher = {"env", "ADDED=1"};
    EXPECT_THAT(child.run(), wroteOnStdout("GIVEN=1\nADDED=1\n"));
}

// The shell writes on its log, then runs the program in its place.
TEST(Launcher, HasALogOfItsOwn)
{
    Child child = standIn({"exit", "0"});
    child.launcher = {"sh", "-c", R"(echo launched >&3 && exec "$0" "$@")"};
    const harness::Result result = child.run();
    EXPECT_THAT(result, AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout("")));
    EXPECT_EQ(result.log, "launched\n") << result;
}

TEST(Launcher, LeavesTheStreamsAsGiven)
{
    Child child = standIn({"close", "1"});
    child.out = Sink::closed();
    child.launcher = {"sh", "-c", R"(exec "$0" "$@")"};
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::exitedWith(0)),
                                   harness::wroteOnStderr("close 1: 9, then 9\n")));
}

TEST(Launcher, ThatCannotBeFoundIsReportedAsNotStarted)
{
    Child child = standIn({"exit", "0"});
    child.launcher = {"no-such-launcher-anywhere"};
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(ENOENT)));
}

TEST(Launcher, OfAPidNamespaceRunsTheProgramAsItsFirstProcess)
{
    HARNESS_REQUIRE(harness::kPidNamespace);
    Child child = standIn({"pid"});
    child.launcher = harness::kPidNamespaceLauncher;
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout("1\n")));
}

} // namespace
