// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Each matcher on a run's Result rejects a result that differs in what it
// looks at; outcomes compare their kind and their code; and a failure prints
// how the run ended and all it wrote, so that nothing the child writes
// begins a line.

#include "stand_in_child.h"

#include <fcntl.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <utility>

namespace {

using harness::Result;
using testing::ElementsAre;

// A row holds a matcher and two changes to a Result. The second is applied on top of the first, so
// it should touch only the field that the matcher looks at, or the rejection would prove less than
// the row claims.
struct Rejection {
    const char* name;
    // Matcher erases the type of the matcher it is made from, which lets matchers of different
    // types share one table.
    testing::Matcher<const Result&> matcher;
    // Plain function pointers: the lambdas in the rows convert to them only as long as they
    // capture nothing.
    void (*right)(Result& result);
    void (*wrong)(Result& result);
};

// Wrong values are chosen close to the right ones. Exit status 9 against signal 9, for instance,
// differs in kind alone, so a matcher that compared only the code would be caught.
const std::vector<Rejection> kRejections = {
    {"EndedAsAnotherStatus", harness::endedAs(harness::exitedWith(1)),
     [](Result& r) { r.outcome = harness::exitedWith(1); },
     [](Result& r) { r.outcome = harness::exitedWith(255); }},
    {"EndedAsAnotherKind", harness::endedAs(harness::exitedWith(9)),
     [](Result& r) { r.outcome = harness::exitedWith(9); },
     [](Result& r) { r.outcome = harness::killedBy(9); }},
    {"EndedAsAnotherSignal", harness::endedAs(harness::killedBy(SIGPIPE)),
     [](Result& r) { r.outcome = harness::killedBy(SIGPIPE); },
     [](Result& r) { r.outcome = harness::killedBy(SIGTERM); }},
    {"WroteOnStdout", harness::wroteOnStdout("a"), [](Result& r) { r.out = "a"; },
     [](Result& r) { r.out = "b"; }},
    {"WroteOnStderr", harness::wroteOnStderr("a"), [](Result& r) { r.err = "a"; },
     [](Result& r) { r.err = "ab"; }},
    {"StdoutWrites", harness::stdoutWrites(ElementsAre("ab")),
     [](Result& r) { r.outWrites = {"ab"}; },
     [](Result& r) {
         // The same bytes as "ab" but in two writes: a matcher that joined the writes before
         // comparing would wrongly accept this.
         r.outWrites = {"a", "b"};
     }},
    {"StderrWrites", harness::stderrWrites(ElementsAre("ab")),
     [](Result& r) { r.errWrites = {"ab"}; },
     [](Result& r) {
         r.errWrites = {"a", "b"};
     }},
    {"TriedOnStdout", harness::triedOnStdout(ElementsAre("ab")),
     [](Result& r) { r.outAttempts = {"ab"}; },
     [](Result& r) {
         // The same attempt twice: the number of attempts matters, not just which bytes were
         // tried.
         r.outAttempts = {"ab", "ab"};
     }},
    {"TriedOnStderr", harness::triedOnStderr(ElementsAre("ab")),
     [](Result& r) { r.errAttempts = {"ab"}; }, [](Result& r) { r.errAttempts = {}; }},
    {"Logged", harness::logged("main\n"), [](Result& r) { r.log = "main\n"; },
     [](Result& r) { r.log = "main\ngetenv(HOME)\n"; }},
    {"LeftTheStreamsAsTheyWere", harness::leftTheStreamsAsTheyWere(),
     [](Result& r) { r.changed = ""; },
     [](Result& r) { r.changed = "stdin's terminal c_lflag 0x8a3b, before 0x8a33; "; }},
};

class EachMatcher : public testing::TestWithParam<Rejection> {};

TEST_P(EachMatcher, RejectsWhatDiffersInWhatItLooksAt)
{
    Result right;
    GetParam().right(right);
    // Copied after the right change, so the two results differ only by what the wrong change does.
    Result wrong = right;
    GetParam().wrong(wrong);
    // The right result must be accepted first; otherwise a matcher that rejects everything would
    // pass. Matches turns the matcher into a yes or no, which allows the rejection to be asserted
    // as well.
    EXPECT_TRUE(testing::Matches(GetParam().matcher)(right)) << right;
    EXPECT_FALSE(testing::Matches(GetParam().matcher)(wrong)) << wrong;
}

INSTANTIATE_TEST_SUITE_P(Matchers, EachMatcher, testing::ValuesIn(kRejections), harness::rowName);

// Two outcomes that must compare unequal, by kind or by code.
struct Pair {
    const char* name;
    harness::Outcome one;
    harness::Outcome other;
};

class EachOutcome : public testing::TestWithParam<Pair> {};

TEST_P(EachOutcome, DiffersFromAnotherOfAnotherKindOrCode)
{
    // Equality and inequality are both asked, so that neither operator can be wrong while the
    // other hides it.
    EXPECT_TRUE(GetParam().one == GetParam().one);
    EXPECT_FALSE(GetParam().one == GetParam().other);
    EXPECT_TRUE(GetParam().one != GetParam().other);
}

// Some rows differ in the code alone, such as the two signals. Others differ in the kind alone:
// hung and flooded both carry code 0, as does an exit with status 0.
INSTANTIATE_TEST_SUITE_P(
    Matchers, EachOutcome,
    testing::Values(Pair{"Status", harness::exitedWith(0), harness::exitedWith(1)},
                    Pair{"Kind", harness::exitedWith(9), harness::killedBy(9)},
                    Pair{"Signal", harness::killedBy(SIGPIPE), harness::killedBy(SIGTERM)},
                    Pair{"HungOrFlooded", harness::hung(), harness::flooded()},
                    Pair{"Error", harness::notStarted(ENOENT), harness::notStarted(EACCES)},
                    Pair{"ExitZeroOrHung", harness::exitedWith(0), harness::hung()}),
    harness::rowName);

TEST(Matchers, OutcomesReadAsWords)
{
    EXPECT_EQ(testing::PrintToString(harness::Outcome::Kind::NotStarted), "not started");
    EXPECT_EQ(testing::PrintToString(harness::exitedWith(1)), "exited with status 1");
    // The number comes from the platform's SIGPIPE, while the words in brackets are the C
    // library's.
    EXPECT_EQ(testing::PrintToString(harness::killedBy(SIGPIPE)),
              "killed by signal " + std::to_string(SIGPIPE) + " (Broken pipe)");
    EXPECT_EQ(testing::PrintToString(harness::notStarted(ENOENT)),
              "not started: No such file or directory");
}

struct Shown {
    const char* name;
    harness::Call call;
    const char* reads;
};

// Arguments left out of the array are 0, so {2, 0x7ffd0000, 3} fills six places and the printer
// drops the last three. The defaults give a native call with no text and no answer.
harness::Call made(long number, std::array<std::uint64_t, 6> args, std::string text = "",
                   std::string answered = "", bool native = true)
{
    harness::Call call;
    call.number = number;
    call.args = args;
    call.text = std::move(text);
    call.answered = std::move(answered);
    call.native = native;
    return call;
}

class EachCall : public testing::TestWithParam<Shown> {};

TEST_P(EachCall, ReadsAsItsNameAndArguments)
{
    EXPECT_EQ(testing::PrintToString(GetParam().call), GetParam().reads);
}

// The rows pin the special cases of the printer: the bytes or path in place of a pointer, a
// write's three arguments even when 0, 4096 as the first value in hex, and a number instead of a
// name. The call of another ABI has number 20, printed as 0x14.
INSTANTIATE_TEST_SUITE_P(
    Matchers, EachCall,
    testing::Values(Shown{"AWrite", made(SYS_write, {2, 0x7ffd0000, 3}, "ab\n", "wrote 2"),
                          "write(2, \"ab\\n\", 3) = wrote 2"},
                    Shown{"AWriteOfNothing", made(SYS_write, {1, 0, 0}), "write(1, \"\", 0)"},
                    Shown{"APath",
                          made(SYS_readlink, {0x7ffd0000, 0x7ffd1000, 4096}, "/proc/self/exe"),
                          "readlink(\"/proc/self/exe\", 0x7ffd1000, 0x1000)"},
                    Shown{"NoArgument", made(SYS_getpid, {}), "getpid()"},
                    Shown{"ANumberWithoutAName", made(999, {1}), "syscall 999(1)"},
                    Shown{"AnotherAbi", made(20, {}, "", "failed unmade: not x86_64's own", false),
                          "a call of another ABI than x86_64's, number 0x14() = failed unmade: not "
                          "x86_64's own"}),
    harness::rowName);

TEST(Matchers, AResultShowsHowTheRunEndedAndAllItWrote)
{
    Result result;
    result.outcome = harness::exitedWith(1);
    // The second line looks like the test framework's own output. Quoted, its newline becomes \n
    // and it stays inside the line; the count of 17 is 4, the newline and 12.
    result.out = "four\n[  SKIPPED ]";
    result.errWrites = {"wordlist: write error: \x01\n"};
    // Both the writes and the joined bytes are set, and the expected text has only the writes.
    result.err = result.errWrites[0];
    result.outAttempts = {"four"};
    result.errAttempts = {"x"};
    harness::Call call;
    call.number = SYS_openat;
    // AT_FDCWD is -100, which as an unsigned 64-bit value prints as 0xffffffffffffff9c. The
    // address after it gives way to the path in the call's text.
    call.args = {static_cast<std::uint64_t>(AT_FDCWD), 0x7f0000001000, 0x80000};
    call.text = "/etc/ld.so.cache";
    result.calls = {call};
    result.changed = "stdout's terminal c_oflag 0x4, before 0x5; ";
    result.log = "==1== Invalid read\n[  SKIPPED ]\n";
    // The whole text is compared, so any change to the order, wording or indentation of a printed
    // result has to be made here too.
    EXPECT_EQ(testing::PrintToString(result),
              "exited with status 1\n"
              "  stdout: 17 bytes \"four\\n[  SKIPPED ]\"\n"
              "  stderr: 1 write \"wordlist: write error: \\x01\\n\"\n"
              "  tried on stdout: 1 write \"four\"\n"
              "  tried on stderr: 1 write \"x\"\n"
              "  1 calls, of which the last: openat(0xffffffffffffff9c, "
              "\"/etc/ld.so.cache\", 0x80000)\n"
              "  the streams changed: stdout's terminal c_oflag 0x4, before 0x5; \n"
              "  the log:\n"
              "    | ==1== Invalid read\n"
              "    | [  SKIPPED ]");
}

} // namespace
