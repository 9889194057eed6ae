// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Runs a program as a child process with chosen standard streams, arguments,
// environment, working directory, signal state, limits and answers to its
// system calls, and reports how it ended, every byte it wrote, write by write
// where a stream is a records() sink, whether it left its streams as it found
// them, and, traced, every system call it made.
//
// No run can hang its caller, or fill the disk but where it asks for no
// file-size limit: the sinks are read while the child runs, and the child is
// killed once it is still running at its deadline or once it has written
// more than its cap on a sink that is read; RLIMIT_FSIZE caps a regular file
// it writes at the cap too, unless Child::fileSize says otherwise, when the
// deadline alone bounds it.
//
// It asks nothing of the host that a build host may refuse, but what a run's
// needs() name (prerequisites.h): files go under TMPDIR (or /tmp), no limit
// is raised above the inherited hard limit, the child is waited for without
// pidfd_open, and its descriptors closed without close_range, where those
// are missing or refused. A failure to set up a run in the calling process
// throws std::system_error, and never while a child runs: the child is
// killed and waited for first.

#ifndef WORDLIST_TESTS_HARNESS_HARNESS_H
#define WORDLIST_TESTS_HARNESS_HARNESS_H

#include "prerequisites.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define WORDLIST_HARNESS_ASAN true
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORDLIST_HARNESS_ASAN true
#endif
#endif
#ifndef WORDLIST_HARNESS_ASAN
#define WORDLIST_HARNESS_ASAN false
#endif

namespace harness {

// Whether the tests, and so the programs built with them, run under
// AddressSanitizer.
constexpr bool kAddressSanitizer = WORDLIST_HARNESS_ASAN;

// Owns one file descriptor, or none (-1).
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept;
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_ = -1;
};

// The two ends of a pipe, or of a socket pair used as one: what is written on
// writeEnd is read on readEnd.
struct Channel {
    Fd readEnd;
    Fd writeEnd;
};

// Every descriptor below is opened close-on-exec, so that a child gets it
// only as one of its standard streams.
// A file made here gets mode.
Fd openPath(const char* path, int flags, mode_t mode = 0600);
// An unlinked regular file under TMPDIR (or /tmp), open for reading and
// writing.
Fd temporaryFile();
Channel makePipe();
Channel makeSocketPair(int type);
// The write end of a pipe whose read end is closed.
Fd brokenPipe();

// A pseudo-terminal in the settings a new one has; needs kPseudoTerminal.
struct Terminal {
    Fd master;
    Fd slave;
};
Terminal openTerminal();

// A new directory under TMPDIR (or /tmp), removed with what it holds when
// this goes.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    TemporaryDirectory(TemporaryDirectory&&) = delete;
    TemporaryDirectory& operator=(TemporaryDirectory&&) = delete;
    ~TemporaryDirectory();
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};
// What the directory holds, an entry a line in name order: its name, its
// type, and a regular file's size and bytes.
std::string contents(const std::string& directory);

// What can be read on fd from its offset without waiting: the rest of a
// regular file, or what a pipe, socket or terminal holds.
std::string unread(int fd);
// Fills a pipe, made non-blocking first, until a write of one byte would
// block; returns how many bytes it holds.
std::size_t fill(int fd);
// The file status flags (F_GETFL) of fd.
int statusFlags(int fd);
// /dev/null, open for reading, for a child's stdin.
int nullInput();
// The hard limit on resource that this process inherited.
rlim_t hardLimit(int resource);
// The sanitizer runtimes' settings (the *SAN_OPTIONS variables) in this
// process's environment, which a child that is meant to have no environment
// keeps all the same.
std::vector<std::string> sanitizerSettings();

// How a run ended.
struct Outcome {
    enum class Kind {
        Exited,     // code: the exit status
        Killed,     // code: the signal
        Hung,       // still running at the deadline, and killed there
        Flooded,    // wrote more than the cap on a sink, and killed there
        NotStarted, // code: errno of the step that failed
    };
    Kind kind;
    int code;
    friend bool operator==(const Outcome& a, const Outcome& b)
    {
        return a.kind == b.kind && a.code == b.code;
    }
    friend bool operator!=(const Outcome& a, const Outcome& b) { return !(a == b); }
};

Outcome exitedWith(int status);
Outcome killedBy(int signal);
Outcome hung();
Outcome flooded();
Outcome notStarted(int error);
// The outcome of a wait(2) status.
Outcome fromWaitStatus(int status);
std::ostream& operator<<(std::ostream& os, Outcome::Kind kind);
std::ostream& operator<<(std::ostream& os, const Outcome& outcome);

// Where one of the child's standard streams goes, and what came out of it.
// A kind of sink is a factory here; a run reads any sink that has a read end
// of its own.
class Sink {
public:
    // An unlinked regular file under TMPDIR (or /tmp), read back after the
    // run.
    static Sink file() { return fileHolding(0); }
    // The same file holding held bytes already, a hole, and written by the
    // child from there on: a file-size limit then leaves room for the other
    // files a launcher writes. Only the child's bytes are read back.
    static Sink fileHolding(off_t held);
    // A file that holds text, open for appending, as `>>` opens it: read back
    // whole after the run, text and all.
    static Sink appending(const std::string& text);
    // A pipe, read while the child runs.
    static Sink pipe();
    // An AF_UNIX SOCK_SEQPACKET socket, read while the child runs: each
    // write(2) of the child arrives as one record, an empty one too, so the
    // run's writes show their boundaries.
    static Sink records();
    // A pseudo-terminal in the settings a new one has, which translate a line
    // feed to a carriage return and a line feed; read while the child runs.
    // Needs kPseudoTerminal.
    static Sink terminal();
    // A descriptor the caller keeps and that is not read; -1 leaves the
    // stream closed.
    static Sink given(int fd);
    static Sink closed() { return given(-1); }
    // For stderr: the open file that stdout is, as 2>&1 makes it, so that
    // what the child writes on either arrives in stdout's bytes.
    static Sink asStdout();

    Sink(Sink&& other) noexcept;
    Sink& operator=(Sink&& other) noexcept;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink();
    // What a run with this sink needs of the host.
    [[nodiscard]] Needs needs() const;

private:
    struct State;
    explicit Sink(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    friend struct Run;
};

// A system call the child made, as it arrived.
struct Call {
    pid_t pid = 0;
    // x86_64's own; a call of i386's or x32's, which fails with ENOSYS
    // unmade, is not.
    bool native = true;
    long number = -1;
    std::array<std::uint64_t, 6> args{};
    // For write(2), the bytes it was given; for a call that names a file
    // (calls::pathAt), the path; "" for any other call, or where they cannot
    // be read.
    std::string text;
    // How it was answered where it was not made: "ENOSPC", "wrote 10".
    std::string answered;
};
// Its name, or its number where the headers name none, and its arguments:
// "write(1, "four...", 22) = wrote 10".
std::ostream& operator<<(std::ostream& os, const Call& call);

// How a run ended and what it wrote. out and err hold the bytes that came out
// of a file, pipe, records or terminal sink, and nothing for a given one;
// outWrites and errWrites hold one string per write(2) on a records sink.
struct Result {
    Outcome outcome = hung();
    std::string out;
    std::string err;
    std::vector<std::string> outWrites;
    std::vector<std::string> errWrites;
    // With Child::traced: the calls the program made, and those of the
    // reference; and the bytes of each write(2) it made on stdout, and on
    // stderr, whether that succeeded or not.
    std::vector<Call> calls;
    std::vector<Call> referenceCalls;
    std::vector<std::string> outAttempts;
    std::vector<std::string> errAttempts;
    // How the program left its streams, where that differs from how it found
    // them: the file status flags of each, and the settings of a terminal; ""
    // where they are the same.
    std::string changed;
    // What was written on the log.
    std::string log;
};
// Prints the child's bytes as C string literals, and the log with each line
// indented: nothing the child writes begins a line of the output.
std::ostream& operator<<(std::ostream& os, const Result& result);

// Upper bounds for one run, which takes milliseconds: not timing checks.
constexpr std::chrono::milliseconds kDeadline{5000};
constexpr std::size_t kCap = std::size_t{1} << 20;

// How the supervisor answers calls in the kernel's place, from just before
// the program starts (Child::answers). It answers the calls of number call,
// or every call with kEveryCall, that have argument at position at, or any
// where that is unset; the nth of them, or every one where nth is 0. A call
// it answers is not made: it fails with error, or, with wrote, writes its
// first wrote bytes, as a write(2) that comes up short does (wrote 0 writes
// nothing and returns 0); with signal, that signal is raised in the caller
// first, as SIGPIPE is on a pipe whose reader has gone. Of the answers that
// fit a call, the first is given; a call none fits is made.
constexpr long kEveryCall = -1;
struct Answer {
    long call;
    std::optional<std::uint64_t> argument;
    unsigned at = 0;
    unsigned nth = 0;
    int error = 0;
    std::optional<std::size_t> wrote;
    int signal = 0;
};
// Every write(2) on fd fails with error.
Answer failingWrites(int fd, int error);
// The first close(2) of fd fails with error, as where a file system reports
// a failed write only then, as NFS and disk quotas may. Linux then releases
// fd all the same; here it stays open, unused by a program that does as it
// should.
Answer failingClose(int fd, int error);

// The descriptor of a run's log in the child.
constexpr int kLog = 3;

// One run of a program.
struct Child {
    std::string program;
    // Passed as they are: an empty argv gives the program no arguments at
    // all (Linux 5.18 and later then give it argc 1 and an empty argv[0]).
    std::vector<std::string> argv;
    // The whole environment.
    std::vector<std::string> env;
    // A command the program runs under, such as valgrind and its options:
    // launcher[0] is started, found on PATH where it has no slash, with the
    // rest of launcher, then program, then argv without its argv[0], which a
    // launcher cannot pass on. A launcher has the log (below), so that its
    // messages (valgrind: --log-fd=3) neither mix with the program's nor take
    // a descriptor the program is to find closed.
    std::vector<std::string> launcher;
    // Whether the run has a log beside its standard streams, on descriptor
    // kLog, for what a launcher or a library loaded into the program says;
    // with a launcher, it has one anyway.
    bool log = false;
    int in = nullInput(); // stdin: a descriptor the caller keeps, or -1 for closed
    Sink out = Sink::file();
    Sink err = Sink::records();
    // The working directory; unset, the caller's.
    std::string directory;
    // The child starts with exactly these signals blocked, these ignored, and
    // every other signal at its default action.
    std::vector<int> blocked;
    std::vector<int> ignored;
    // The soft RLIMIT_FSIZE, lowered to the inherited hard limit where that
    // is lower: RLIM_INFINITY gives it the hard limit.
    rlim_t fileSize = kCap;
    // The soft RLIMIT_AS, RLIMIT_STACK and RLIMIT_NOFILE; unset, the
    // inherited ones. Above the inherited hard limit, the run does not start
    // (EINVAL).
    std::optional<rlim_t> addressSpace;
    std::optional<rlim_t> stack;
    std::optional<rlim_t> descriptors;

    // Where traced is set or answers are given, every call the child makes
    // from just before the program starts goes by this process: the run needs
    // kSupervision.
    // With traced, Result::calls holds the calls the program made: those of
    // the process that started it, from there to its end, an execve of its
    // own among them. A launcher's own calls are left out, and so are those
    // of any other process.
    bool traced = false;
    // With traced, a program whose calls Result::referenceCalls holds: those
    // of its run with this run's arguments, environment, launcher, limits and
    // signals, and with stdout and stderr regular files. It is run once for
    // each such set.
    std::string reference;
    std::vector<Answer> answers;

    std::chrono::milliseconds deadline = kDeadline;
    std::size_t cap = kCap;

    // What this run needs of the host: what its sinks need, and
    // kSupervision where it is traced or has answers.
    [[nodiscard]] Needs needs() const;
    // Runs the program once and waits for it to end.
    Result run();
};

} // namespace harness

#endif
