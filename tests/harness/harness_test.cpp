// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The harness's own tests: each runs the probe and checks one promise of the
// harness, so that a fault in it shows here rather than as a wrong verdict on
// the program.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Result;
using harness::Sink;
using harness::wroteOnStdout;
using testing::AllOf;
using testing::ElementsAre;

// close_range(2), which glibc before 2.34 does not name.
constexpr long kCloseRange = 436;

// Builds the run that the tests start from: the probe binary, argv[0] "probe", then args. What a
// test does not set stays at Child's defaults, so stdout goes to an unlinked file read back after
// the run, and stderr to a records sink that keeps write boundaries.
Child probe(const std::vector<std::string>& args)
{
    Child child;
    child.program = HARNESS_PROBE_PATH;
    child.argv = {"probe"};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    // env is the child's whole environment, not an addition to the caller's, so the sanitizer
    // settings reach the probe through this line. A test that assigns env afterwards drops them.
    child.env = harness::sanitizerSettings();
    return child;
}

// --- How a run ends ----------------------------------------------------------

struct Ending {
    const char* name;
    std::vector<std::string> args;
    harness::Outcome outcome;
};

class EachEnding : public testing::TestWithParam<Ending> {};

TEST_P(EachEnding, IsReportedAsItHappened)
{
    EXPECT_THAT(probe(GetParam().args).run(), endedAs(GetParam().outcome));
}

// The last argument generates each test's name from its row. GoogleTest takes letters, digits and
// underscores there and wants each name once in a suite, hence rows named like "ExitZero".
INSTANTIATE_TEST_SUITE_P(Endings, EachEnding,
                         testing::Values(Ending{"ExitZero", {"exit", "0"}, harness::exitedWith(0)},
                                         Ending{"ExitThree", {"exit", "3"}, harness::exitedWith(3)},
                                         Ending{"Sigterm",
                                                {"raise", std::to_string(SIGTERM)},
                                                harness::killedBy(SIGTERM)}),
                         harness::rowName);

// The hung probe writes its process ID on stdout. The sink is a pipe, read while the child runs,
// so the ID is in hand even though the run ends with a kill.
TEST(Hang, IsReportedAsHungAtTheDeadlineAndTheChildKilled)
{
    Child child = probe({"hang"});
    child.out = Sink::pipe();
    // This run lasts its whole deadline, so 300 ms replaces the default 5000 ms. It still has to
    // leave the probe time to start and write its process ID.
    child.deadline = std::chrono::milliseconds(300);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::hung()));
    const pid_t pid = std::stoi(result.out);
    // Signal 0 delivers nothing and tests whether the process exists. A killed child that nobody
    // has waited for still exists as a zombie and would make this return 0, so -1 with ESRCH shows
    // that it was waited for as well.
    EXPECT_EQ(::kill(pid, 0), -1) << "the hung child " << pid << " is still there: " << result;
    EXPECT_EQ(errno, ESRCH) << result;
}

struct FloodedStream {
    const char* name;
    const char* command;
    // A pointer to member lets one test body serve both streams: it is applied to the run's result
    // with .* and picks out or err.
    std::string Result::*flood; // what the flood arrives in
};

class FloodOn : public testing::TestWithParam<FloodedStream> {};

TEST_P(FloodOn, APipeIsReportedAsFloodedAtTheCap)
{
    // 64 KiB, 65536 bytes, rather than the default of 1 MiB, so the flood is over sooner.
    constexpr std::size_t cap = std::size_t{64} << 10;
    Child child = probe({GetParam().command});
    child.out = Sink::pipe();
    child.err = Sink::pipe();
    child.cap = cap;
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::flooded()));
    // The child is killed once it has written more than the cap, so more than 65536 bytes must
    // have arrived; exactly the cap would not count as a flood.
    EXPECT_GT((result.*GetParam().flood).size(), cap) << result;
}

INSTANTIATE_TEST_SUITE_P(Streams, FloodOn,
                         testing::Values(FloodedStream{"Stdout", "flood-out", &Result::out},
                                         FloodedStream{"Stderr", "flood-err", &Result::err}),
                         harness::rowName);

TEST(Flood, OfARegularFileIsStoppedByTheFileSizeLimitAtTheCap)
{
    constexpr std::size_t cap = std::size_t{64} << 10;
    Child child = probe({"flood-out"});
    // A file sink is not read during the run, so the cap cannot stop this flood; the kernel does,
    // through RLIMIT_FSIZE. fileSize has its own default and does not follow cap, so both are set.
    child.cap = cap;
    child.fileSize = cap;
    const Result result = child.run();
    // The kernel shortens the write that crosses the limit and raises SIGXFSZ at the next one,
    // which begins at the limit. The file therefore holds exactly 65536 bytes. The signal kills
    // because it is not in ignored, so the child has it at its default action.
    EXPECT_THAT(result,
                AllOf(endedAs(harness::killedBy(SIGXFSZ)), wroteOnStdout(testing::SizeIs(cap))));
}

struct Unstartable {
    const char* name;
    const char* program;
    int error;
};

class UnstartableProgram : public testing::TestWithParam<Unstartable> {};

TEST_P(UnstartableProgram, IsReportedAsNotStartedWithTheReason)
{
    Child child = probe({});
    child.program = GetParam().program;
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(GetParam().error)));
}

// These are execve's own errors: ENOENT for a path that does not exist, EACCES for one that is not
// a regular file.
INSTANTIATE_TEST_SUITE_P(Programs, UnstartableProgram,
                         testing::Values(Unstartable{"Missing", "/nonexistent/probe", ENOENT},
                                         Unstartable{"Directory", "/", EACCES}),
                         harness::rowName);

TEST(Start, AnAddressSpaceAboveTheHardLimitIsReportedAsNotStarted)
{
    const rlim_t hard = harness::hardLimit(RLIMIT_AS);
    // RLIM_INFINITY is the largest rlim_t, so hard + 1 would wrap round to 0 and ask for a limit
    // of no bytes instead of one above the hard limit.
    if (hard == RLIM_INFINITY) {
        GTEST_SKIP() << "the hard address-space limit is unlimited: nothing lies above it";
    }
    Child child = probe({"exit", "0"});
    // One byte over is enough: setrlimit refuses a soft limit greater than the hard one with
    // EINVAL.
    child.addressSpace = hard + 1;
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(EINVAL)));
}

// --- What reaches the child --------------------------------------------------

TEST(Writes, ArriveOnARecordsSinkWithTheirBoundaries)
{
    // A write of no bytes is a record too, and not the end of the stream,
    // also as the last write, which arrives with the end.
    Child out = probe({"write-out", "a", "", "bc", "def\n", ""});
    // stdout's default file sink would run the writes together, so it is made a records sink here.
    // The stderr run below needs no such line, as records is that stream's default.
    out.out = Sink::records();
    EXPECT_THAT(out.run(), harness::stdoutWrites(ElementsAre("a", "", "bc", "def\n", "")));
    Child err = probe({"write-err", "a", "", "bc", "def\n", ""});
    EXPECT_THAT(err.run(), harness::stderrWrites(ElementsAre("a", "", "bc", "def\n", "")));
}

TEST(Writes, OnAGivenDescriptorGoThereAndAreNotRead)
{
    harness::Channel pipe = harness::makePipe();
    Child child = probe({"write-out", "given\n"});
    child.out = Sink::given(pipe.writeEnd.get());
    const Result result = child.run();
    EXPECT_THAT(result, AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout("")));
    // Closes this process's copy of the write end; the child's went when it exited. With no writer
    // left, the read below returns 0 if nothing arrived, where it would otherwise block for ever.
    pipe.writeEnd = harness::Fd();
    std::string arrived(16, '\0');
    const ssize_t n = ::read(pipe.readEnd.get(), arrived.data(), arrived.size());
    // read returns -1 on failure, which as a size_t would be huge and make substr return the whole
    // buffer of null bytes. Clamped to 0, a failure compares as an empty string. The buffer's 16
    // bytes exceed the 6 expected, so extra output would show too.
    EXPECT_EQ(arrived.substr(0, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "given\n")
        << result;
}

struct Kind {
    const char* name;
    // A factory rather than a Sink, because GoogleTest copies its parameters and a Sink can only
    // be moved. Each test thus also gets a new sink.
    Sink (*make)();
    // For a terminal, "one\n" becomes "one\r\n", and "two\r\n" becomes "two\r\r\n": the line feed
    // gains a carriage return even where one precedes it.
    std::string arrives; // of the probe's "one\n", "two\r\n" and "\t\x01"
};

// Gives Sink::appending the signature without arguments that the make pointer needs. An appending
// sink is read back whole, so "held\n" comes before the probe's bytes in what arrives.
Sink appendingToText()
{
    return Sink::appending("held\n");
}

class EachSink : public testing::TestWithParam<Kind> {};

TEST_P(EachSink, CarriesTheBytesAsTheStreamPassesThemOn)
{
    Child child = probe({"write-out", "one\n", "two\r\n", "\t\x01"});
    child.out = GetParam().make();
    if (!child.out.unavailable().empty()) {
        GTEST_SKIP() << child.out.unavailable();
    }
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(0)), wroteOnStdout(GetParam().arrives),
                      harness::leftTheTerminalAsItWas()));
}

// A terminal in the settings a new one has translates each line feed.
INSTANTIATE_TEST_SUITE_P(
    Sinks, EachSink,
    testing::Values(Kind{"File", Sink::file, "one\ntwo\r\n\t\x01"},
                    Kind{"Appending", appendingToText, "held\none\ntwo\r\n\t\x01"},
                    Kind{"Pipe", Sink::pipe, "one\ntwo\r\n\t\x01"},
                    Kind{"Records", Sink::records, "one\ntwo\r\n\t\x01"},
                    Kind{"Terminal", Sink::terminal, "one\r\ntwo\r\r\n\t\x01"}),
    harness::rowName);

TEST(Terminal, SettingsTheRunLeavesChangedAreReported)
{
    Child child = probe({"raw"});
    child.out = Sink::terminal();
    if (!child.out.unavailable().empty()) {
        GTEST_SKIP() << child.out.unavailable();
    }
    const Result result = child.run();
    EXPECT_THAT(result.terminalChanged, testing::StartsWith("c_oflag ")) << result;
}

TEST(Unread, IsTheRestOfAFileOrWhatWaitsOnAPipe)
{
    const harness::Fd file = harness::temporaryFile();
    ASSERT_EQ(::write(file.get(), "abcdef", 6), 6);
    // The write left the offset at 6, the end of the file, where nothing would be left to read.
    // Moved back to 2, it leaves "cdef", which shows that unread starts from the offset and not
    // from the beginning.
    ASSERT_EQ(::lseek(file.get(), 2, SEEK_SET), 2);
    EXPECT_EQ(harness::unread(file.get()), "cdef");
    const harness::Channel pipe = harness::makePipe();
    ASSERT_EQ(::write(pipe.writeEnd.get(), "ab", 2), 2);
    // The write end stays open: a read that waited would wait for ever.
    EXPECT_EQ(harness::unread(pipe.readEnd.get()), "ab");
    // The call above took the bytes out of the pipe. An empty pipe with a live writer gives ""
    // rather than a wait.
    EXPECT_EQ(harness::unread(pipe.readEnd.get()), "");
}

// Descriptors of this process that a child would inherit: one just above the
// standard streams and one far above, both without close-on-exec.
class Inheritable : public testing::Test {
protected:
    void SetUp() override
    {
        low_ = harness::Fd(::dup(STDIN_FILENO));
        // F_DUPFD picks the lowest free descriptor from 1000 up. It fails where the soft limit on
        // open files is 1000 or less, or where stdin is closed, and the assertions below then stop
        // the test before its body runs.
        high_ = harness::Fd(::fcntl(STDIN_FILENO, F_DUPFD, 1000));
        ASSERT_GE(low_.get(), 0);
        ASSERT_GE(high_.get(), 0);
    }

private:
    harness::Fd low_;
    harness::Fd high_;
};

TEST_F(Inheritable, DescriptorsStayWithTheCaller)
{
    EXPECT_THAT(probe({"fds"}).run(), wroteOnStdout("0\n1\n2\n"));
    // With stdin and stderr closed, descriptor 1 alone may be open: nothing of the harness may
    // have landed in the two free slots.
    Child closed = probe({"fds"});
    closed.in = -1;
    closed.err = Sink::closed();
    EXPECT_THAT(closed.run(), wroteOnStdout("1\n"));
}

// Linux before 5.11, or a seccomp profile, refuses close_range.
TEST_F(Inheritable, DescriptorsStayWithTheCallerWithoutCloseRange)
{
    Child child = probe({"fds"});
    // The refusal's at stays 0, so it matches close_range by its first argument, the lowest
    // descriptor to close; 3 is the first above the standard streams. The output expected is the
    // same as where the call is allowed.
    child.refused = {{kCloseRange, 3, EPERM}};
    EXPECT_THAT(child.run(), wroteOnStdout("0\n1\n2\n"));
}

TEST(Descriptors, StdinIsTheGivenOne)
{
    harness::Channel pipe = harness::makePipe();
    ASSERT_EQ(::write(pipe.writeEnd.get(), "typed\n", 6), 6);
    // Without this the pipe would still have a writer, cat would not see the end of its input, and
    // the run would last until its deadline and be reported as hung.
    pipe.writeEnd = harness::Fd();
    Child child = probe({"cat"});
    // Child::in does not own its descriptor, so pipe has to outlive the run.
    child.in = pipe.readEnd.get();
    EXPECT_THAT(child.run(), wroteOnStdout("typed\n"));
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
        // SIG_BLOCK adds to the mask already in force and stores the previous one whole in old_,
        // from which the destructor restores it.
        sigprocmask(SIG_BLOCK, &mask, &old_);
    }
    // Neither copied nor moved: a second object would put the old mask back a second time, at a
    // moment of its own.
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
            // signal returns the disposition it replaces, which is kept beside the signal number
            // for the destructor. The signals listed must differ: a second entry for the same one
            // would record SIG_IGN as its old state, and the destructor, working front to back,
            // would leave it ignored.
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

TEST(Signals, ArriveAsSetWhateverTheCallersState)
{
    // The caller's own state is the opposite of the child's, and it blocks
    // and ignores a signal each that the child is to have at its default.
    const BlockedHere blocked({SIGXFSZ, SIGUSR2});
    // Blocked and ignored signals both stay so across execve, so the child would inherit this
    // state unless the harness reset it. SIGUSR1 and SIGUSR2 check the reset alone, as the child's
    // settings name neither.
    const IgnoredHere ignored({SIGPIPE, SIGUSR1});
    Child child = probe({"signals", std::to_string(SIGPIPE), std::to_string(SIGXFSZ),
                         std::to_string(SIGUSR1), std::to_string(SIGUSR2)});
    child.blocked = {SIGPIPE};
    child.ignored = {SIGXFSZ};
    EXPECT_THAT(child.run(), wroteOnStdout(std::to_string(SIGPIPE) + " blocked default\n" +
                                           std::to_string(SIGXFSZ) + " unblocked ignored\n" +
                                           std::to_string(SIGUSR1) + " unblocked default\n" +
                                           std::to_string(SIGUSR2) + " unblocked default\n"));
}

TEST(Limits, TheFileSizeArrivesAsSet)
{
    Child child = probe({"limits"});
    child.fileSize = 12345;
    EXPECT_THAT(child.run(), wroteOnStdout(testing::StartsWith("fsize 12345\n")));
}

TEST(Limits, AFileHoldingBytesIsWrittenFromThereUpToTheFileSizeLimit)
{
    Child child = probe({"write-out", "abc", "def"});
    // Held bytes count towards the limit: 1003 - 1000 leaves room for 3, so "abc" fits and "def",
    // starting at the limit, raises SIGXFSZ. The hole is not part of what is read back.
    child.out = Sink::fileHolding(1000);
    child.fileSize = 1003;
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::killedBy(SIGXFSZ)), wroteOnStdout("abc")));
}

TEST(Limits, TheAddressSpaceArrivesAsSet)
{
    if (harness::kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer cannot reserve its shadow memory under a limit";
    }
    // A limit above the hard one would keep the run from starting. Where the hard limit is
    // unlimited, the smaller value is 2^40 bytes, 1 TiB.
    const rlim_t addressSpace = std::min(harness::hardLimit(RLIMIT_AS), rlim_t{1} << 40);
    Child child = probe({"limits"});
    child.addressSpace = addressSpace;
    EXPECT_THAT(child.run(),
                wroteOnStdout(testing::EndsWith("\nas " + std::to_string(addressSpace) + "\n")));
}

TEST(Arguments, ArriveAsGiven)
{
    // The probe prints the number of its arguments, argv[0] included, then each on a line of its
    // own; the empty argument is the blank line.
    EXPECT_THAT(probe({"args", "", "a b", "--"}).run(),
                wroteOnStdout("5\nprobe\nargs\n\na b\n--\n"));
}

TEST(Arguments, AnEmptyArgvGivesNoArgumentsOrOneEmptyOne)
{
    // Linux 5.18 and later turn an empty argv into one empty argv[0].
    Child child = probe({});
    child.argv = {};
    EXPECT_THAT(child.run(), wroteOnStdout(testing::AnyOf("0\n", "1\n\n")));
}

TEST(Environment, IsExactlyTheGivenOne)
{
    Child child = probe({"env"});
    // This replaces the sanitizer settings that probe() put in. execve does not check the form of
    // the strings, so an entry without an equals sign has to arrive as well.
    child.env = {"A=1", "B=", "NOEQUALS"};
    EXPECT_THAT(child.run(), wroteOnStdout("A=1\nB=\nNOEQUALS\n"));
}

struct Refused {
    const char* name;
    std::vector<harness::Refusal> refused;
    harness::Outcome outcome;
    const char* says; // what the probe's two closes of descriptor 1 say on stderr
};

class EachRefusal : public testing::TestWithParam<Refused> {};

TEST_P(EachRefusal, FailsExactlyTheCallItNames)
{
    Child child = probe({"close", "1"});
    child.refused = GetParam().refused;
    EXPECT_THAT(child.run(),
                AllOf(endedAs(GetParam().outcome), harness::wroteOnStderr(GetParam().says)));
}

// Errno 9 is EBADF, 122 EDQUOT and 5 EIO. A refused close does not take place, so descriptor 1
// stays open and the second close fails alike: "122, then 122". The row above 32 bits has 1 in its
// low half, so a filter that compared just that half would wrongly match. Killed at its first
// close, the probe prints nothing.
INSTANTIATE_TEST_SUITE_P(
    Refusals, EachRefusal,
    testing::Values(
        Refused{"None", {}, harness::exitedWith(0), "close 1: 0, then 9\n"},
        Refused{"CloseOfStdout",
                {{SYS_close, 1, EDQUOT}},
                harness::exitedWith(0),
                "close 1: 122, then 122\n"},
        Refused{"CloseOfStderr",
                {{SYS_close, 2, EDQUOT}},
                harness::exitedWith(0),
                "close 1: 0, then 9\n"},
        Refused{"CloseOfADescriptorAbove32Bits",
                {{SYS_close, 1 + (1UL << 32U), EDQUOT}},
                harness::exitedWith(0),
                "close 1: 0, then 9\n"},
        Refused{
            "AnotherCall", {{SYS_dup, 1, EDQUOT}}, harness::exitedWith(0), "close 1: 0, then 9\n"},
        Refused{"TheSecondOfTwo",
                {{SYS_dup, 1, EPERM}, {SYS_close, 1, EIO}},
                harness::exitedWith(0),
                "close 1: 5, then 5\n"},
        Refused{"ByKilling", {{SYS_close, 1, harness::kKill}}, harness::killedBy(SIGSYS), ""}),
    harness::rowName);

// The C library's nanosleep makes one call or the other.
TEST(Refusal, OfACallWhateverItsArgumentKills)
{
    Child child = probe({"sleep"});
    // The argument is left unset because nanosleep's first one is a pointer, whose value the test
    // cannot know beforehand.
    child.refused = {{SYS_nanosleep, std::nullopt, harness::kKill},
                     {SYS_clock_nanosleep, std::nullopt, harness::kKill}};
    EXPECT_THAT(child.run(), endedAs(harness::killedBy(SIGSYS)));
}

// --- Calls that this process answers --------------------------------------

class Supervised : public testing::Test {
protected:
    // A skip in SetUp keeps GoogleTest from running the test body, so the tests on this fixture
    // need no check of their own.
    void SetUp() override
    {
        if (const std::string why = harness::supervisionUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

struct Cut {
    const char* name;
    Child::ShortWrite shortWrite;
    std::vector<std::string> args;
    std::vector<std::string> Result::*writes; // where the writes arrive
    std::vector<std::string> arrive;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one that Supervised already derives from.
class EachCut : public Supervised, public testing::WithParamInterface<Cut> {};

TEST_P(EachCut, CutsTheFirstLongWriteOnItsStreamOnly)
{
    // say-out and say-err finish a short write with a write of the rest.
    Child child = probe(GetParam().args);
    child.out = Sink::records();
    child.shortWrite = GetParam().shortWrite;
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::exitedWith(0)));
    EXPECT_EQ(result.*GetParam().writes, GetParam().arrive) << result;
}

// With room 10, the 25 letters arrive as 10 and then 15, the probe's second write. Ten letters are
// not more than the room and go through whole. In the last row "abc" is cut to "ab" and "c", which
// uses up the cut, so the second "abc" arrives whole though it too exceeds 2.
INSTANTIATE_TEST_SUITE_P(
    Cuts, EachCut,
    testing::Values(
        Cut{"OnStderr",
            {2, 10},
            {"say-err", "abcdefghijklmnopqrstuvwxy"},
            &Result::errWrites,
            {"abcdefghij", "klmnopqrstuvwxy"}},
        Cut{"OnStdout", {1, 4}, {"say-out", "abcdefgh"}, &Result::outWrites, {"abcd", "efgh"}},
        Cut{"NotAWriteThatFits",
            {2, 10},
            {"say-err", "abcdefghij"},
            &Result::errWrites,
            {"abcdefghij"}},
        Cut{"NotAnotherStream",
            {2, 10},
            {"write-out", "abcdefghijklmnop", "abcdefghijklmnop"},
            &Result::outWrites,
            {"abcdefghijklmnop", "abcdefghijklmnop"}},
        Cut{"NotASecondWrite",
            {1, 2},
            {"say-out", "abc", "abc"},
            &Result::outWrites,
            {"ab", "c", "abc"}}),
    harness::rowName);

TEST_F(Supervised, AFailingCloseReleasesTheDescriptorThenFails)
{
    Child child = probe({"close", "1"});
    // Unlike a refused close, this one takes place before it reports EIO, so the second close
    // finds no descriptor 1 and gets EBADF.
    child.failingClose = Child::FailingClose{1, EIO};
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(0)),
                      harness::wroteOnStderr("close 1: " + std::to_string(EIO) + ", then " +
                                             std::to_string(EBADF) + "\n")));
}

TEST_F(Supervised, EveryAttemptToWriteOnStdoutIsRecorded)
{
    Child written = probe({"write-out", "a", "", "bc"});
    written.watchStdout = true;
    EXPECT_THAT(written.run(),
                AllOf(wroteOnStdout("abc"), harness::triedOnStdout(ElementsAre("a", "", "bc"))));
    // The probe stops at the first write that fails.
    const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    Child failed = probe({"write-out", "a", "bc"});
    // Each write on /dev/full fails with ENOSPC, so the probe tries "a", exits with status 2 and
    // does not get to "bc". The sink does not own the descriptor; full has to stay open through
    // the run.
    failed.out = Sink::given(full.get());
    failed.watchStdout = true;
    EXPECT_THAT(failed.run(),
                AllOf(endedAs(harness::exitedWith(2)), harness::triedOnStdout(ElementsAre("a"))));
}

TEST(Launcher, RunsTheProgramWithItsArgumentsButArgv0)
{
    // env is a launcher that passes the program on unchanged, with the
    // variables it is given added to the environment; it is found on PATH.
    Child child = probe({"args", "a b"});
    child.argv[0] = "not passed on";
    // env takes leading words with an equals sign as variables and the first one without as the
    // command. The environment given to the child holds no PATH here, yet the launcher is still to
    // be found.
    child.launcher = {"env", "ADDED=1"};
    // The three arguments are the program's path, "args" and "a b". env starts the command under
    // the name it was given, so the path stands where argv[0] was.
    EXPECT_THAT(child.run(), wroteOnStdout("3\n" HARNESS_PROBE_PATH "\nargs\na b\n"));
    Child environment = probe({"env"});
    environment.env = {"GIVEN=1"};
    environment.launcher = {"env", "ADDED=1"};
    EXPECT_THAT(environment.run(), wroteOnStdout("GIVEN=1\nADDED=1\n"));
}

TEST(Launcher, HasALogOfItsOwnAndLeavesTheStreamsAsGiven)
{
    // The shell writes on its log, then runs the program in its place.
    Child child = probe({"close", "1"});
    child.out = Sink::closed();
    // After -c and the script, sh puts the next word, the program, in $0 and the rest in "$@".
    // Descriptor 3 is kLog. exec keeps the process ID, so the process that the harness waits for
    // becomes the probe.
    child.launcher = {"sh", "-c", R"(echo launched >&3 && exec "$0" "$@")"};
    const Result result = child.run();
    // 9 is EBADF, at the first close already: stdout was closed when the probe started, and
    // neither the launcher nor its log had taken descriptor 1.
    EXPECT_THAT(result, AllOf(endedAs(harness::exitedWith(0)),
                              harness::wroteOnStderr("close 1: 9, then 9\n")));
    EXPECT_EQ(result.launcherLog, "launched\n") << result;
}

TEST(Launcher, ThatCannotBeFoundIsReportedAsNotStarted)
{
    Child child = probe({"exit", "0"});
    child.launcher = {"no-such-launcher-anywhere"};
    EXPECT_THAT(child.run(), endedAs(harness::notStarted(ENOENT)));
}

// --- What a failure message shows -------------------------------------------

TEST(Printing, OutcomesReadAsWords)
{
    EXPECT_EQ(testing::PrintToString(harness::Outcome::Kind::NotStarted), "not started");
    EXPECT_EQ(testing::PrintToString(harness::exitedWith(1)), "exited with status 1");
    // The words in brackets, like those after "not started:" below, are the C library's
    // descriptions of the signal and the error.
    EXPECT_EQ(testing::PrintToString(harness::killedBy(SIGPIPE)),
              "killed by signal " + std::to_string(SIGPIPE) + " (Broken pipe)");
    EXPECT_EQ(testing::PrintToString(harness::notStarted(ENOENT)),
              "not started: No such file or directory");
}

TEST(Printing, AResultShowsHowTheRunEndedAndWhatItWrote)
{
    Result result;
    result.outcome = harness::exitedWith(1);
    // The text imitates a GoogleTest status line. Its line feed must be printed as an escape, or
    // the imitation would begin a line of the test's output and could be taken for a real status.
    // The size shown is 4 + 1 + 12 = 17 bytes.
    result.out = "four\n[  SKIPPED ]";
    // With writes recorded, the stream is shown as a count of writes and each one's bytes, where
    // stdout above, which has none, is shown by its size.
    result.errWrites = {"wordlist: write error: \x01\n"};
    result.err = result.errWrites[0];
    result.outAttempts = {"four"};
    result.terminalChanged = "c_oflag 0x4, before 0x5; ";
    result.launcherLog = "==1== Invalid read\n[  SKIPPED ]\n";
    EXPECT_EQ(testing::PrintToString(result),
              "exited with status 1\n"
              "  stdout: 17 bytes \"four\\n[  SKIPPED ]\"\n"
              "  stderr: 1 write \"wordlist: write error: \\x01\\n\"\n"
              "  tried on stdout: 1 write \"four\"\n"
              "  the terminal's settings changed: c_oflag 0x4, before 0x5; \n"
              "  the launcher's log:\n"
              "    | ==1== Invalid read\n"
              "    | [  SKIPPED ]");
}

} // namespace
