// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The calls a run refuses, answers or watches: each refusal fails the calls
// it names and no other; a short write cuts the first long write on its
// stream, by any call that writes; a failing close releases the descriptor;
// the watches see every call that writes on stdout or stderr, and every one
// that names a file or makes a descriptor.

#include "stand_in.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace {

using harness::Child;
using harness::endedAs;
using harness::Result;
using harness::Sink;
using self::standIn;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

std::string nr(long call)
{
    return std::to_string(call);
}

struct Refused {
    const char* name;
    std::vector<harness::Refusal> refused;
    harness::Outcome outcome;
    const char* says; // what the stand-in's two closes of descriptor 1 say on stderr
};

class EachRefusal : public testing::TestWithParam<Refused> {};

TEST_P(EachRefusal, FailsExactlyTheCallItNames)
{
    Child child = standIn({"close", "1"});
    child.refused = GetParam().refused;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(GetParam().outcome), harness::wroteOnStderr(GetParam().says)));
}

INSTANTIATE_TEST_SUITE_P(
    Supervision, EachRefusal,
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
TEST(Supervision, ARefusalOfACallWhateverItsArgumentKills)
{
    Child child = standIn({"sleep"});
    child.refused = {{SYS_nanosleep, std::nullopt, harness::kKill},
                     {SYS_clock_nanosleep, std::nullopt, harness::kKill}};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), endedAs(harness::killedBy(SIGSYS)));
}

// Each call that writes, on the kind of stdout it takes, and what a watch
// records of it: those whose bytes a short write can cut, and those whose
// bytes come from another descriptor, which it cannot.
struct Write {
    const char* name;
    const char* call;
    Sink (*out)();
    std::string attempt;
};

const std::string kText = "text";

std::string fromADescriptor(const char* call)
{
    return std::string("<") + call + " of up to 4 bytes from a descriptor>";
}

const std::vector<Write> kCuttable = {
    {"Write", "write", Sink::records, kText},       {"Pwrite64", "pwrite64", Sink::file, kText},
    {"Writev", "writev", Sink::records, kText},     {"Pwritev", "pwritev", Sink::file, kText},
    {"Pwritev2", "pwritev2", Sink::records, kText}, {"Sendto", "sendto", Sink::records, kText},
    {"Sendmsg", "sendmsg", Sink::records, kText},   {"Vmsplice", "vmsplice", Sink::pipe, kText},
};

const std::vector<Write> kUncuttable = {
    {"Sendmmsg", "sendmmsg", Sink::records, kText},
    {"Sendfile", "sendfile", Sink::pipe, fromADescriptor("sendfile")},
    {"Splice", "splice", Sink::pipe, fromADescriptor("splice")},
    {"Tee", "tee", Sink::pipe, fromADescriptor("tee")},
    {"CopyFileRange", "copy_file_range", Sink::file, fromADescriptor("copy_file_range")},
};

Child writing(const Write& row)
{
    Child child = standIn({"write-with", row.call, "1", kText});
    child.out = row.out();
    return child;
}

class EachWrite : public testing::TestWithParam<Write> {};

TEST_P(EachWrite, IsRecordedByAWatchOfWrites)
{
    Child child = writing(GetParam());
    child.watchWrites = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), harness::triedOnStdout(ElementsAre(GetParam().attempt)));
}

TEST_P(EachWrite, FailsWhereWritesAreRefused)
{
    Child child = writing(GetParam());
    child.refused = harness::refusingWrites(STDOUT_FILENO, EIO);
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(2)), harness::wroteOnStdout(""),
                      harness::wroteOnStderr("wrote -1, errno " + std::to_string(EIO) + "\n")));
}

INSTANTIATE_TEST_SUITE_P(Cuttable, EachWrite, testing::ValuesIn(kCuttable), harness::rowName);
INSTANTIATE_TEST_SUITE_P(Uncuttable, EachWrite, testing::ValuesIn(kUncuttable), harness::rowName);

class EachCuttableWrite : public testing::TestWithParam<Write> {};

TEST_P(EachCuttableWrite, IsCutByAShortWrite)
{
    Child child = writing(GetParam());
    child.shortWrite = Child::ShortWrite{STDOUT_FILENO, 2};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(endedAs(harness::exitedWith(2)), harness::wroteOnStdout("te"),
                                   harness::wroteOnStderr("wrote 2, errno 0\n")));
}

INSTANTIATE_TEST_SUITE_P(Supervision, EachCuttableWrite, testing::ValuesIn(kCuttable),
                         harness::rowName);

class EachUncuttableWrite : public testing::TestWithParam<Write> {};

// A write that a short write cannot cut ends the run in a failure of the
// harness, not in a write the case would take for a short one.
TEST_P(EachUncuttableWrite, FailsTheRunOfAShortWrite)
{
    Child child = writing(GetParam());
    child.shortWrite = Child::ShortWrite{STDOUT_FILENO, 2};
    HARNESS_REQUIRE(child);
    EXPECT_THROW(child.run(), std::system_error);
}

INSTANTIATE_TEST_SUITE_P(Supervision, EachUncuttableWrite, testing::ValuesIn(kUncuttable),
                         harness::rowName);

// Asynchronous writes name no descriptor as they write: where writes are
// watched, they cannot be set up, as on a kernel without them.
TEST(Supervision, AWatchOfWritesRefusesAsynchronousWrites)
{
    Child child =
        standIn({"syscall", nr(SYS_io_setup), "1", "0", "--", nr(SYS_io_uring_setup), "1", "0"});
    child.watchWrites = true;
    HARNESS_REQUIRE(child);
    const std::string refused = ": -1, errno " + std::to_string(ENOSYS) + "\n";
    EXPECT_THAT(child.run(), harness::wroteOnStderr("syscall " + nr(SYS_io_setup) + refused +
                                                    "syscall " + nr(SYS_io_uring_setup) + refused));
}

TEST(Supervision, AWatchOfWritesSeesStderrApart)
{
    Child child = standIn({"write-err", "a", "bc"});
    child.watchWrites = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), AllOf(harness::triedOnStderr(ElementsAre("a", "bc")),
                                   harness::triedOnStdout(ElementsAre())));
}

// The stand-in stops at the first write that fails.
TEST(Supervision, AWatchOfWritesSeesAWriteThatFails)
{
    const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    Child child = standIn({"write-out", "a", "bc"});
    child.out = Sink::given(full.get());
    child.watchWrites = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(2)), harness::triedOnStdout(ElementsAre("a"))));
}

struct Cut {
    const char* name;
    Child::ShortWrite shortWrite;
    std::vector<std::string> args;
    std::vector<std::string> Result::*writes; // where the writes arrive
    std::vector<std::string> arrive;
};

class EachCut : public testing::TestWithParam<Cut> {};

// say-out and say-err finish a short write with a write of the rest, and
// exit 2 where a write writes nothing.
TEST_P(EachCut, CutsTheFirstLongWriteOnItsStreamOnly)
{
    Child child = standIn(GetParam().args);
    child.out = Sink::records();
    child.shortWrite = GetParam().shortWrite;
    HARNESS_REQUIRE(child);
    const Result result = child.run();
    EXPECT_EQ(result.*GetParam().writes, GetParam().arrive) << result;
}

INSTANTIATE_TEST_SUITE_P(
    Supervision, EachCut,
    testing::Values(
        Cut{"OnStderr",
            {2, 10},
            {"say-err", "abcdefghijklmnopqrstuvwxy"},
            &Result::errWrites,
            {"abcdefghij", "klmnopqrstuvwxy"}},
        Cut{"OnStdout", {1, 4}, {"say-out", "abcdefgh"}, &Result::outWrites, {"abcd", "efgh"}},
        Cut{"ToNothing", {1, 0}, {"say-out", "abcdefgh", "ij"}, &Result::outWrites, {}},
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

TEST(Supervision, AFailingCloseReleasesTheDescriptorThenFails)
{
    Child child = standIn({"close", "1"});
    child.failingClose = Child::FailingClose{1, EIO};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(endedAs(harness::exitedWith(0)),
                      harness::wroteOnStderr("close 1: " + std::to_string(EIO) + ", then " +
                                             std::to_string(EBADF) + "\n")));
}

// Each call on the descriptor after a failing close, the write family's
// among them, fails as on a closed descriptor.
struct Use {
    const char* name;
    const char* call;
    std::string says; // after the close's "close: 5\n"
};

const std::string kBadDescriptor = std::to_string(EBADF);

const std::vector<Use> kUses = {
    {"Fstat", "fstat", "fstat: " + kBadDescriptor + "\n"},
    {"Fcntl", "fcntl", "fcntl: " + kBadDescriptor + "\n"},
    {"Dup", "dup", "dup: " + kBadDescriptor + "\n"},
    {"Write", "write", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"Pwrite64", "pwrite64", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"Writev", "writev", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"Pwritev2", "pwritev2", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"Sendmsg", "sendmsg", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"Sendfile", "sendfile", "wrote -1, errno " + kBadDescriptor + "\n"},
    {"CopyFileRange", "copy_file_range", "wrote -1, errno " + kBadDescriptor + "\n"},
};

class AfterAFailingClose : public testing::TestWithParam<Use> {};

TEST_P(AfterAFailingClose, EachCallOnTheDescriptorFailsAsOnAClosedOne)
{
    Child child = standIn({"after-close", "1", GetParam().call});
    child.failingClose = Child::FailingClose{1, EIO};
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                harness::wroteOnStderr("close: " + std::to_string(EIO) + "\n" + GetParam().says));
}

INSTANTIATE_TEST_SUITE_P(Supervision, AfterAFailingClose, testing::ValuesIn(kUses),
                         harness::rowName);

// What a watch of files records of the calls the stand-in makes, after
// what the dynamic loader's own calls recorded. The paths lie nowhere, so
// that no call does anything.
struct FileCalls {
    const char* name;
    std::vector<std::string> args;
    testing::Matcher<const std::vector<std::string>&> recorded;
};

const std::string kAt = std::to_string(AT_FDCWD);
const std::string kPath = "/nonexistent/wordlist-file";
const std::string kOther = "/nonexistent/wordlist-other";
const std::string kAtPath = "s:" + kPath;
const std::string kAtOther = "s:" + kOther;

FileCalls named(const char* name, long call, std::vector<std::string> args, const std::string& says)
{
    args.insert(args.begin(), {"syscall", nr(call)});
    return {name, args, Contains(says)};
}

const std::vector<FileCalls> kFileCalls = {
    named("Open", SYS_open, {kAtPath, "0"}, "open " + kPath),
    named("Openat", SYS_openat, {kAt, kAtPath, "0"}, "openat " + kPath),
    named("Creat", SYS_creat, {kAtPath, "0"}, "creat " + kPath),
    named("Stat", SYS_stat, {kAtPath, "0"}, "stat " + kPath),
    named("Lstat", SYS_lstat, {kAtPath, "0"}, "lstat " + kPath),
    named("Newfstatat", SYS_newfstatat, {kAt, kAtPath, "0", "0"}, "newfstatat " + kPath),
    named("Statx", SYS_statx, {kAt, kAtPath, "0", "0", "0"}, "statx " + kPath),
    named("Access", SYS_access, {kAtPath, "0"}, "access " + kPath),
    named("Faccessat", SYS_faccessat, {kAt, kAtPath, "0"}, "faccessat " + kPath),
    named("Readlink", SYS_readlink, {kAtPath, "0", "0"}, "readlink " + kPath),
    named("Readlinkat", SYS_readlinkat, {kAt, kAtPath, "0", "0"}, "readlinkat " + kPath),
    named("Execve", SYS_execve, {kAtPath, "0", "0"}, "execve " + kPath),
    named("Mkdir", SYS_mkdir, {kAtPath, "0"}, "mkdir " + kPath),
    named("Rmdir", SYS_rmdir, {kAtPath}, "rmdir " + kPath),
    named("Unlink", SYS_unlink, {kAtPath}, "unlink " + kPath),
    named("Unlinkat", SYS_unlinkat, {kAt, kAtPath, "0"}, "unlinkat " + kPath),
    named("Rename", SYS_rename, {kAtPath, kAtOther}, "rename " + kPath + " " + kOther),
    named("Link", SYS_link, {kAtPath, kAtOther}, "link " + kPath + " " + kOther),
    named("Symlink", SYS_symlink, {kAtPath, kAtOther}, "symlink " + kPath + " " + kOther),
    named("Truncate", SYS_truncate, {kAtPath, "0"}, "truncate " + kPath),
    named("Chmod", SYS_chmod, {kAtPath, "0"}, "chmod " + kPath),
    named("Chown", SYS_chown, {kAtPath, "0", "0"}, "chown " + kPath),
    named("Chdir", SYS_chdir, {kAtPath}, "chdir " + kPath),
    named("Utimensat", SYS_utimensat, {kAt, kAtPath, "0", "0"}, "utimensat " + kPath),
    named("Mknod", SYS_mknod, {kAtPath, "0", "0"}, "mknod " + kPath),
    named("Socket", SYS_socket, {nr(AF_UNIX), nr(SOCK_STREAM), "0"}, "socket"),
    named("Pipe2", SYS_pipe2, {"0", "0"}, "pipe2"),
    named("MemfdCreate", SYS_memfd_create, {"s:wordlist", "0"}, "memfd_create"),
    named("Eventfd2", SYS_eventfd2, {"0", "0"}, "eventfd2"),
    named("Dup", SYS_dup, {"1"}, "dup"),
    named("Dup2", SYS_dup2, {"1", "100"}, "dup2"),
    named("FcntlDupfd", SYS_fcntl, {"1", nr(F_DUPFD), "100"}, "fcntl"),
    {"NotFcntlOtherwise",
     {"syscall", nr(SYS_fcntl), "1", nr(F_GETFL)},
     Not(Contains(testing::StartsWith("fcntl")))},
    {"NotTheRunnersOwnExec", {"exit", "0"}, Not(Contains(testing::StartsWith("execve")))},
    {"NotAStatOfADescriptor",
     {"fstat", "1"},
     Not(Contains(testing::MatchesRegex("(new)?f?stat(at|x)? .*")))},
    {"AfterAWrite",
     {"syscall", nr(SYS_write), "1", "s:x", "1", "--", nr(SYS_openat), kAt, kAtPath, "0"},
     Contains("openat " + kPath + ", after a write")},
};

class EachFileCall : public testing::TestWithParam<FileCalls> {};

TEST_P(EachFileCall, IsRecordedByAWatchOfFiles)
{
    Child child = standIn(GetParam().args);
    child.watchFiles = true;
    child.watchWrites = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(), harness::calledOnFiles(GetParam().recorded));
}

INSTANTIATE_TEST_SUITE_P(Supervision, EachFileCall, testing::ValuesIn(kFileCalls),
                         harness::rowName);

} // namespace
