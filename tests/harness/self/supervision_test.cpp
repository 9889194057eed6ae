// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What a supervised run sees and answers: every call the kernel has, by any
// ABI, arrives and is recorded, as the program's own and no other process's;
// each answer is given to exactly the calls it names, writes what it says it
// writes, on the stream the call names, and raises its signal; and a
// reference's calls are recorded once for each set of conditions.

#include "stand_in_child.h"

#include "calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <numeric>

namespace {

using harness::Answer;
using harness::Call;
using harness::Child;
using harness::endedAs;
using harness::Result;
using harness::Sink;
using self::standIn;
using testing::AllOf;
using testing::ElementsAre;

// What the stand-in puts in the sixth argument of each call it makes for
// every-call, which the answer below refuses unmade.
constexpr std::uint64_t kMark = 0x5741524e;

TEST(Supervision, EveryCallTheKernelHasArrivesAndIsRecorded)
{
    Child child = standIn({"every-call", std::to_string(kMark)});
    child.traced = true;
    child.answers = {{harness::kEveryCall, kMark, 5, 0, ENOSYS, std::nullopt, 0}};
    HARNESS_REQUIRE(child, harness::kNoFilterOfTheHosts);
    const Result result = child.run();
    ASSERT_THAT(result, endedAs(harness::exitedWith(0)));
    std::vector<long> seen;
    for (const Call& call : result.calls) {
        if (call.native && call.args[5] == kMark && !call.answered.empty()) {
            seen.push_back(call.number);
        }
    }
    // Linux 6.11 and 6.16 let uretprobe and uprobe past every filter: they
    // work only from the kernel's own probes, and uretprobe raises SIGILL
    // elsewhere, so that the stand-in leaves them out.
    std::vector<long> every(1024);
    std::iota(every.begin(), every.end(), 0);
    every.erase(std::remove_if(every.begin(), every.end(),
                               [](long call) { return call == 335 || call == 336; }),
                every.end());
    EXPECT_EQ(seen, every);
    // The headers name the calls that the kernel of their own release has.
    EXPECT_LT(harness::calls::numbers().back(), 1024);
}

struct OtherAbi {
    const char* name;
    const char* command;
    long call;
};

class ACallOfAnotherAbi : public testing::TestWithParam<OtherAbi> {};

TEST_P(ACallOfAnotherAbi, IsRecordedAndFailsUnmade)
{
    Child child = standIn({GetParam().command, std::to_string(GetParam().call)});
    child.traced = true;
    HARNESS_REQUIRE(child, harness::kNoFilterOfTheHosts);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::exitedWith(0)));
    EXPECT_EQ(std::count_if(result.calls.begin(), result.calls.end(),
                            [](const Call& call) {
                                return !call.native && call.answered == "failed unmade: not "
                                                                        "x86_64's own";
                            }),
              1)
        << result;
}

// getpid, as each ABI numbers it.
INSTANTIATE_TEST_SUITE_P(Supervision, ACallOfAnotherAbi,
                         testing::Values(OtherAbi{"I386", "i386", 20}, OtherAbi{"X32", "x32", 39}),
                         harness::rowName);

// The stand-in closes descriptor 1 twice, and says how each close went.
struct Answered {
    const char* name;
    std::vector<Answer> answers;
    const char* says;
};

Answer closing(std::uint64_t fd, unsigned nth, int error)
{
    return {SYS_close, fd, 0, nth, error, std::nullopt, 0};
}

class EachAnswer : public testing::TestWithParam<Answered> {};

TEST_P(EachAnswer, IsGivenToTheCallsItNamesAlone)
{
    Child child = standIn({"close", "1"});
    child.answers = GetParam().answers;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(0)), harness::wroteOnStderr(GetParam().says)));
}

INSTANTIATE_TEST_SUITE_P(
    Supervision, EachAnswer,
    testing::Values(Answered{"None", {}, "close 1: 0, then 9\n"},
                    Answered{"EveryClose", {closing(1, 0, EDQUOT)}, "close 1: 122, then 122\n"},
                    Answered{"TheFirstClose", {closing(1, 1, EDQUOT)}, "close 1: 122, then 0\n"},
                    Answered{"TheSecondClose", {closing(1, 2, EDQUOT)}, "close 1: 0, then 122\n"},
                    Answered{"AnotherDescriptor", {closing(2, 0, EDQUOT)}, "close 1: 0, then 9\n"},
                    Answered{"ADescriptorAbove32Bits",
                             {closing(1 + (std::uint64_t{1} << 32U), 0, EDQUOT)},
                             "close 1: 0, then 9\n"},
                    Answered{"AnotherCall",
                             {{SYS_dup, 1, 0, 0, EDQUOT, std::nullopt, 0}},
                             "close 1: 0, then 9\n"},
                    Answered{"TheFirstThatFits",
                             {closing(1, 0, EIO), closing(1, 0, EDQUOT)},
                             "close 1: 5, then 5\n"},
                    Answered{"EachCountingApart",
                             {closing(1, 1, EIO), closing(1, 2, EDQUOT)},
                             "close 1: 5, then 122\n"}),
    harness::rowName);

// Of any number: the stand-in's closes of a descriptor that no other call
// names.
TEST(Supervision, AnAnswerToEveryCallIsGivenWhateverItsNumber)
{
    Child child = standIn({"close", "77"});
    child.answers = {{harness::kEveryCall, 77, 0, 0, EIO, std::nullopt, 0}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::exitedWith(0)),
                                   harness::wroteOnStderr("close 77: 5, then 5\n")));
}

// An answer of a part of a write: say-out and say-err finish a short write
// with a write of the rest, and exit 2 where a write writes nothing or fails.
struct Part {
    const char* name;
    std::vector<std::string> args;
    std::vector<Answer> answers;
    Sink (*err)();
    harness::Outcome ends;
    std::vector<std::string> Result::*writes; // where the writes arrive
    std::vector<std::string> arrive;
};

Answer writing(std::uint64_t fd, unsigned nth, std::size_t wrote)
{
    return {SYS_write, fd, 0, nth, 0, wrote, 0};
}

class EachPart : public testing::TestWithParam<Part> {};

TEST_P(EachPart, IsWrittenOnTheStreamTheWriteNames)
{
    Child child = standIn(GetParam().args);
    child.out = Sink::records();
    child.err = GetParam().err();
    child.answers = GetParam().answers;
    HARNESS_REQUIRE(child);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(GetParam().ends));
    EXPECT_EQ(result.*GetParam().writes, GetParam().arrive) << result;
}

INSTANTIATE_TEST_SUITE_P(Supervision, EachPart,
                         testing::Values(Part{"OnStdout",
                                              {"say-out", "abcdefgh"},
                                              {writing(1, 1, 3)},
                                              Sink::records,
                                              harness::exitedWith(0),
                                              &Result::outWrites,
                                              {"abc", "defgh"}},
                                         Part{"OnStderr",
                                              {"say-err", "abcdefgh"},
                                              {writing(2, 1, 3)},
                                              Sink::records,
                                              harness::exitedWith(0),
                                              &Result::errWrites,
                                              {"abc", "defgh"}},
                                         Part{"OnStderrThatIsStdout",
                                              {"say-err", "abcdefgh"},
                                              {writing(2, 1, 3)},
                                              Sink::asStdout,
                                              harness::exitedWith(0),
                                              &Result::outWrites,
                                              {"abc", "defgh"}},
                                         Part{"Nothing",
                                              {"say-out", "abcdefgh"},
                                              {writing(1, 1, 0)},
                                              Sink::records,
                                              harness::exitedWith(2),
                                              &Result::outWrites,
                                              {}},
                                         Part{"TheSecondWrite",
                                              {"say-out", "abc", "defgh"},
                                              {writing(1, 2, 2)},
                                              Sink::records,
                                              harness::exitedWith(0),
                                              &Result::outWrites,
                                              {"abc", "de", "fgh"}},
                                         Part{"NoMoreThanTheWriteHas",
                                              {"say-out", "abc"},
                                              {writing(1, 1, 10)},
                                              Sink::records,
                                              harness::exitedWith(0),
                                              &Result::outWrites,
                                              {"abc"}},
                                         Part{"ThenAFailure",
                                              {"say-out", "abcdefgh"},
                                              {writing(1, 1, 3),
                                               {SYS_write, 1, 0, 2, EIO, std::nullopt, 0}},
                                              Sink::records,
                                              harness::exitedWith(2),
                                              &Result::outWrites,
                                              {"abc"}}),
                         harness::rowName);

// As the kernel does on a pipe whose reader has gone: the signal ends the
// run where it is at its default, and the call fails where it is ignored.
TEST(Supervision, AnAnswersSignalIsRaisedBeforeTheCallFails)
{
    const Answer brokenPipe{SYS_write, 1, 0, 0, EPIPE, std::nullopt, SIGPIPE};
    Child atDefault = standIn({"write-out", "abc"});
    atDefault.answers = {brokenPipe};
    HARNESS_REQUIRE(atDefault);
    EXPECT_THAT(atDefault.run(),
                AllOf(endedAs(harness::killedBy(SIGPIPE)), harness::wroteOnStdout("")));
    Child ignoring = standIn({"write-out", "abc"});
    ignoring.answers = {brokenPipe};
    ignoring.ignored = {SIGPIPE};
    EXPECT_THAT(ignoring.run(), AllOf(endedAs(harness::exitedWith(2)), harness::wroteOnStdout("")));
}

TEST(Supervision, TheAttemptsAreTheBytesOfEachWriteOnEachStream)
{
    Child child = standIn({"write-err", "a", "bc"});
    child.traced = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(harness::triedOnStderr(ElementsAre("a", "bc")),
                                   harness::triedOnStdout(ElementsAre())));
}

// The stand-in stops at the first write that fails.
TEST(Supervision, AnAttemptThatFailsIsRecorded)
{
    const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    Child child = standIn({"write-out", "a", "bc"});
    child.out = Sink::given(full.get());
    child.traced = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(2)), harness::triedOnStdout(ElementsAre("a"))));
}

bool opensTheLoadersCache(const Call& call)
{
    return call.number == SYS_openat && call.text == "/etc/ld.so.cache";
}

// env(1), dynamically linked as the stand-in is, loads its libraries before
// it starts the stand-in; the stand-in's child asks for its parent.
TEST(Supervision, TheCallsAreTheProgramsAloneFromItsStartOn)
{
    Child child = standIn({"spawn"});
    child.launcher = {"env"};
    child.traced = true;
    HARNESS_REQUIRE(child);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::exitedWith(0)));
    EXPECT_EQ(std::count_if(result.calls.begin(), result.calls.end(), opensTheLoadersCache), 1)
        << result;
    EXPECT_TRUE(std::none_of(result.calls.begin(), result.calls.end(), [](const Call& call) {
        return call.number == SYS_getppid;
    })) << result;
    EXPECT_TRUE(std::any_of(result.calls.begin(), result.calls.end(), [](const Call& call) {
        return call.number == SYS_wait4;
    })) << result;
}

// The stand-in executes itself again, by the path it was started by, and
// makes the loader's calls again.
TEST(Supervision, TheCallsOfTheProgramAfterItsOwnExecAreAmongItsCalls)
{
    Child child = standIn({"exec", "exit", "0"});
    child.traced = true;
    HARNESS_REQUIRE(child);
    const Result result = child.run();
    EXPECT_THAT(result, endedAs(harness::exitedWith(0)));
    EXPECT_TRUE(std::any_of(result.calls.begin(), result.calls.end(), [](const Call& call) {
        return call.number == SYS_execve && call.text == HARNESS_STAND_IN_PATH;
    })) << result;
    EXPECT_EQ(std::count_if(result.calls.begin(), result.calls.end(), opensTheLoadersCache), 2)
        << result;
}

TEST(Supervision, AReferenceIsRunOnceForEachSetOfConditions)
{
    const harness::TemporaryDirectory directory;
    const std::string counted = directory.path() + "/runs";
    const auto run = [&counted](const char* variable) {
        Child child = standIn({"append", counted});
        child.reference = HARNESS_STAND_IN_PATH;
        child.env.emplace_back(variable);
        child.traced = true;
        return child;
    };
    HARNESS_REQUIRE(run("A=1"));
    for (const char* variable : {"A=1", "A=1", "A=2"}) {
        const Result result = run(variable).run();
        EXPECT_THAT(result.referenceCalls, testing::Not(testing::IsEmpty())) << result;
    }
    std::ifstream file(counted);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.size(), 5U) << "the program's 3 runs, and the reference's 2";
}

} // namespace
