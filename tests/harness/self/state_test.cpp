// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the child starts with: its arguments, environment, working
// directory, signal state and limits, each as the run sets it, whatever the
// caller's own.

#include "stand_in_child.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <sstream>
#include <utility>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Sink;
using harness::wroteOnStdout;
using self::standIn;
using testing::AllOf;

TEST(State, TheArgumentsArriveAsGiven)
{
    EXPECT_THAT(standIn({"args", "", "a b", "--"}).run(),
                wroteOnStdout("5\nstand_in\nargs\n\na b\n--\n"));
}

TEST(State, AnEmptyArgvGivesNoArgumentsOrOneEmptyOne)
{
    // Linux 5.18 and later turn an empty argv into one empty argv[0].
    Child child = standIn({});
    child.argv = {};
    EXPECT_THAT(child.run(), wroteOnStdout(testing::AnyOf("0\n", "1\n\n")));
}

TEST(State, TheEnvironmentIsExactlyTheGivenOne)
{
    Child child = standIn({"env"});
    child.env = {"A=1", "B=", "NOEQUALS"};
    EXPECT_THAT(child.run(), wroteOnStdout("A=1\nB=\nNOEQUALS\n"));
}

TEST(State, TheWorkingDirectoryIsTheGivenOne)
{
    const harness::TemporaryDirectory directory;
    Child child = standIn({"touch", "made-here"});
    child.directory = directory.path();
    EXPECT_THAT(child.run(), endedAs(harness::exitedWith(0)));
    EXPECT_EQ(harness::contents(directory.path()), "made-here: file of 0 bytes: \n");
}

TEST(State, ADirectorysContentsAreEachEntryAndItsBytes)
{
    const harness::TemporaryDirectory directory;
    for (const char* name : {".hidden", "file"}) {
        const std::string path = directory.path() + "/" + name;
        const harness::Fd made = harness::openPath(path.c_str(), O_WRONLY | O_CREAT);
        ASSERT_EQ(::write(made.get(), name, 4), 4);
    }
    ASSERT_EQ(::mkdir((directory.path() + "/directory").c_str(), 0700), 0);
    EXPECT_EQ(
        harness::contents(directory.path()),
        ".hidden: file of 4 bytes: .hid\ndirectory: directory\nfile: file of 4 bytes: file\n");
}

// The run's environment is what the case gives it: what this process has
// beside the sanitizers' settings stays here.
TEST(State, TheSanitizerSettingsAreTheSanitizersVariablesAlone)
{
    Child child = standIn({"env"});
    child.env = harness::sanitizerSettings();
    child.env.emplace_back("GIVEN=1");
    ::setenv("WORDLIST_NOT_GIVEN", "1", 1); // NOLINT(concurrency-mt-unsafe): one thread
    const harness::Result result = child.run();
    EXPECT_THAT(result.out, testing::EndsWith("GIVEN=1\n")) << result;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line) && line != "GIVEN=1";) {
        EXPECT_THAT(line, testing::MatchesRegex("[A-Z]+SAN_OPTIONS=.*"));
    }
}

// Blocks signals in this process for as long as it lives.
class BlockedHere {
public:
    explicit BlockedHere(std::initializer_list<int> signals)
    {
        sigset_t mask;
        sigemptyset(&mask);
        for (const int signal : signals) {
            sigaddset(&mask, signal);
        }
        sigprocmask(SIG_BLOCK, &mask, &old_);
    }
    BlockedHere(const BlockedHere&) = delete;
    BlockedHere& operator=(const BlockedHere&) = delete;
    BlockedHere(BlockedHere&&) = delete;
    BlockedHere& operator=(BlockedHere&&) = delete;
    ~BlockedHere() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_{};
};

// Ignores signals in this process for as long as it lives.
class IgnoredHere {
public:
    explicit IgnoredHere(std::initializer_list<int> signals)
    {
        for (const int signal : signals) {
            old_.emplace_back(signal, ::signal(signal, SIG_IGN));
        }
    }
    IgnoredHere(const IgnoredHere&) = delete;
    IgnoredHere& operator=(const IgnoredHere&) = delete;
    IgnoredHere(IgnoredHere&&) = delete;
    IgnoredHere& operator=(IgnoredHere&&) = delete;
    ~IgnoredHere()
    {
        for (const auto& [signal, handler] : old_) {
            static_cast<void>(::signal(signal, handler));
        }
    }

private:
    std::vector<std::pair<int, sighandler_t>> old_;
};

TEST(State, SignalsArriveAsSetWhateverTheCallersState)
{
    // The caller's own state is the opposite of the child's, and it blocks
    // and ignores a signal each that the child is to have at its default.
    const BlockedHere blocked({SIGXFSZ, SIGUSR2});
    const IgnoredHere ignored({SIGPIPE, SIGUSR1});
    Child child = standIn({"signals", std::to_string(SIGPIPE), std::to_string(SIGXFSZ),
                           std::to_string(SIGUSR1), std::to_string(SIGUSR2)});
    child.blocked = {SIGPIPE};
    child.ignored = {SIGXFSZ};
    EXPECT_THAT(child.run(), wroteOnStdout(std::to_string(SIGPIPE) + " blocked default\n" +
                                           std::to_string(SIGXFSZ) + " unblocked ignored\n" +
                                           std::to_string(SIGUSR1) + " unblocked default\n" +
                                           std::to_string(SIGUSR2) + " unblocked default\n"));
}

// No run can fill the disk: the cap is the limit where none is given, and
// no limit is the hard one.
TEST(State, TheFileSizeLimitIsTheCapUnlessSetOtherwise)
{
    EXPECT_THAT(standIn({"limits"}).run(), wroteOnStdout(testing::StartsWith(
                                               "fsize " + std::to_string(harness::kCap) + "\n")));
    Child child = standIn({"limits"});
    child.fileSize = RLIM_INFINITY;
    const rlim_t hard = harness::hardLimit(RLIMIT_FSIZE);
    EXPECT_THAT(
        child.run(),
        wroteOnStdout(testing::StartsWith(
            "fsize " + (hard == RLIM_INFINITY ? "unlimited" : std::to_string(hard)) + "\n")));
}

TEST(State, TheFileSizeLimitArrivesAsSet)
{
    Child child = standIn({"limits"});
    child.fileSize = 12345;
    EXPECT_THAT(child.run(), wroteOnStdout(testing::StartsWith("fsize 12345\n")));
}

TEST(State, AFileHoldingBytesIsWrittenFromThereUpToTheFileSizeLimit)
{
    Child child = standIn({"write-out", "abc", "def"});
    child.out = Sink::fileHolding(1000);
    child.fileSize = 1003;
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::killedBy(SIGXFSZ)), wroteOnStdout("abc")));
}

TEST(State, TheAddressSpaceLimitArrivesAsSet)
{
    HARNESS_REQUIRE(harness::kNoAddressSanitizer);
    const rlim_t addressSpace = std::min(harness::hardLimit(RLIMIT_AS), rlim_t{1} << 40);
    Child child = standIn({"limits"});
    child.addressSpace = addressSpace;
    EXPECT_THAT(child.run(),
                wroteOnStdout(testing::HasSubstr("\nas " + std::to_string(addressSpace) + "\n")));
}

TEST(State, TheStackLimitArrivesAsSet)
{
    const rlim_t stack = std::min(harness::hardLimit(RLIMIT_STACK), rlim_t{4} << 20);
    Child child = standIn({"limits"});
    child.stack = stack;
    EXPECT_THAT(child.run(),
                wroteOnStdout(testing::EndsWith("\nstack " + std::to_string(stack) + "\n")));
}

} // namespace
