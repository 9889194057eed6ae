// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Black-box tests: each runs the built program as a child process with chosen
// standard streams, arguments, environment, signal state and limits, and
// checks the bytes it wrote, the write(2) calls they came in, and how it
// ended.
//
// No run can hang the suite or fill the disk: the test reads pipes, sockets
// and terminals while the child runs, kills a child that has not ended within
// kDeadline or that writes more than kOutputCap bytes, and caps the size of
// the regular files it may write at kOutputCap with RLIMIT_FSIZE.
//
// The tests ask nothing of the host that a build host may refuse: files go
// under TMPDIR, no limit is raised above the inherited hard limit, the child
// is waited for without pidfd_open where that is missing or refused, and a
// case that needs a pseudo-terminal skips where none can be opened.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define WORDLIST_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WORDLIST_TEST_ASAN 1
#endif
#endif

namespace {

const std::string kLine = "four, three, two, one\n";
const std::string kOutOfMemory = "wordlist: out of memory\n";

std::string writeError(int error)
{
    return std::string("wordlist: write error: ") + std::strerror(error) + "\n";
}

// An upper bound for one run, which takes milliseconds: not a timing check.
constexpr std::chrono::seconds kDeadline{5};
// How often a run is checked for its exit where no pidfd can tell.
constexpr std::chrono::milliseconds kTick{2};
constexpr std::size_t kOutputCap = 1 << 20;

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const { return fd_; }

private:
    int fd_ = -1;
};

Fd check(int fd, const char* what)
{
    if (fd < 0) {
        ADD_FAILURE() << what << ": " << std::strerror(errno);
    }
    return Fd(fd);
}

Fd openPath(const char* path, int flags)
{
    return check(::open(path, flags | O_CLOEXEC), path);
}

int devNull()
{
    static const Fd null = openPath("/dev/null", O_RDONLY);
    return null.get();
}

struct Pair {
    Fd first;
    Fd second;
};

// A pipe: first is the read end, second the write end.
Pair makePipe()
{
    std::array<int, 2> ends = {-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    }
    return {Fd(ends[0]), Fd(ends[1])};
}

// The write end of a pipe whose read end is closed.
Fd brokenPipe()
{
    return std::move(makePipe().second);
}

// A pseudo-terminal, or the reason there is none: a build host may have no
// devpts, or may refuse to open it.
struct Terminal {
    Fd master;
    Fd slave;
    std::string unavailable;
};

Terminal openTerminal()
{
    Terminal tty;
    tty.master = Fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int master = tty.master.get();
    const char* name = nullptr;
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
        name = ::ptsname(master);
    }
    if (name != nullptr) {
        tty.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    if (tty.slave.get() < 0) {
        tty.unavailable = std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
    }
    return tty;
}

// How many bytes wait to be read on fd: a pipe, a socket or a terminal.
int pending(int fd)
{
    int bytes = -1;
    if (::ioctl(fd, FIONREAD, &bytes) != 0) {
        ADD_FAILURE() << "FIONREAD: " << std::strerror(errno);
    }
    return bytes;
}

// Everything readable from fd from its current offset up to its end.
std::string drain(int fd)
{
    std::string bytes;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return bytes;
}

// How a child ended, in words that read well in a failed assertion.
std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + ::strsignal(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

const std::string kExit0 = describe(0);
const std::string kExit1 = describe(1 << 8);
const std::string kHung = "still running after the deadline";
const std::string kFlooded = "wrote more than the cap";

// Where one of the child's output streams goes, and what came out of it.
class Sink {
public:
    // An unlinked regular file under TMPDIR (or /tmp), read back after the run.
    static Sink file()
    {
        std::string name =
            (std::filesystem::temp_directory_path() / "wordlist-test-XXXXXX").string();
        Sink sink(Kind::File);
        sink.child_ = check(::mkostemp(name.data(), O_CLOEXEC), "mkostemp");
        ::unlink(name.c_str());
        return sink;
    }

    // A pipe, read while the child runs.
    static Sink pipe()
    {
        Pair ends = makePipe();
        Sink sink(Kind::Pipe);
        sink.parent_ = std::move(ends.first);
        sink.child_ = std::move(ends.second);
        return sink;
    }

    // A SOCK_SEQPACKET socket, read while the child runs. Each write(2) of
    // the child arrives as one record, so writes() shows their boundaries.
    static Sink records()
    {
        std::array<int, 2> ends = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
            ADD_FAILURE() << "socketpair: " << std::strerror(errno);
        }
        Sink sink(Kind::Records);
        sink.parent_ = Fd(ends[0]);
        sink.child_ = Fd(ends[1]);
        return sink;
    }

    // A pseudo-terminal in raw mode, so that a line feed reaches the master
    // side untranslated; read while the child runs. Where none can be opened,
    // unavailable() says why.
    static Sink terminal()
    {
        Sink sink(Kind::Terminal);
        Terminal tty = openTerminal();
        if (!tty.unavailable.empty()) {
            sink.unavailable_ = tty.unavailable;
            return sink;
        }
        sink.parent_ = std::move(tty.master);
        sink.child_ = std::move(tty.slave);
        termios mode{};
        if (::tcgetattr(sink.child_.get(), &mode) != 0) {
            ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
        }
        ::cfmakeraw(&mode);
        if (::tcsetattr(sink.child_.get(), TCSANOW, &mode) != 0) {
            ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
        }
        return sink;
    }

    // A descriptor the test keeps, not read; -1 leaves the stream closed.
    static Sink given(int fd)
    {
        Sink sink(Kind::Given);
        sink.given_ = fd;
        return sink;
    }

    // The descriptor the child gets, or -1 for none.
    [[nodiscard]] int forChild() const { return kind_ == Kind::Given ? given_ : child_.get(); }

    // The parent's end, read while the child runs, or -1 where there is none.
    [[nodiscard]] int readEnd() const { return reading_ ? parent_.get() : -1; }

    // Once the child has its copy: the parent lets go of the child's end of a
    // pipe, socket or terminal, so that reading its own end ends when the
    // child's copy closes.
    void started()
    {
        if (kind_ == Kind::Pipe || kind_ == Kind::Records || kind_ == Kind::Terminal) {
            child_ = Fd();
            reading_ = true;
        }
    }

    // Reads what is ready on the parent's end, and stops reading once it has
    // ended or once the child has written more than kOutputCap.
    void readSome()
    {
        std::array<char, 65536> buffer{};
        const ssize_t n = ::read(parent_.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            return;
        }
        // EIO: a terminal master whose slave has closed.
        if (n <= 0) {
            reading_ = false;
            return;
        }
        const std::string bytes(buffer.data(), static_cast<std::size_t>(n));
        bytes_ += bytes;
        if (kind_ == Kind::Records) {
            writes_.push_back(bytes);
        }
        if (bytes_.size() > kOutputCap) {
            reading_ = false;
            flooded_ = true;
        }
    }

    // Reads back a file once the child has ended.
    void finished()
    {
        if (kind_ == Kind::File) {
            ::lseek(child_.get(), 0, SEEK_SET);
            bytes_ = drain(child_.get());
        }
    }

    [[nodiscard]] bool flooded() const { return flooded_; }
    [[nodiscard]] const std::string& unavailable() const { return unavailable_; }
    [[nodiscard]] const std::string& bytes() const { return bytes_; }
    [[nodiscard]] const std::vector<std::string>& writes() const { return writes_; }

private:
    enum class Kind { File, Pipe, Records, Terminal, Given };
    explicit Sink(Kind kind) : kind_(kind) {}

    Kind kind_;
    Fd child_;
    Fd parent_;
    int given_ = -1;
    bool reading_ = false;
    bool flooded_ = false;
    std::string unavailable_;
    std::string bytes_;
    std::vector<std::string> writes_;
};

// How a run ended and what came out of it. outWrites and errWrites hold one
// string per write(2) where the stream was a records() sink.
struct Result {
    std::string status;
    std::string out;
    std::string err;
    std::vector<std::string> outWrites;
    std::vector<std::string> errWrites;
};

// The sanitizer runtimes take their settings from the environment, so even a
// child meant to have none keeps those.
std::vector<std::string> sanitizerSettings()
{
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.find("SAN_OPTIONS=") != std::string::npos) {
            kept.push_back(variable);
        }
    }
    return kept;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// The hard limit on resource that this process inherited.
rlim_t hardLimit(int resource)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) {
        ADD_FAILURE() << "getrlimit: " << std::strerror(errno);
    }
    return limit.rlim_max;
}

// The signals whose state a child starts with, besides being blocked.
constexpr std::array<int, 2> kWriteSignals = {SIGPIPE, SIGXFSZ};

// One run of the program.
struct Child {
    std::string program = WORDLIST_PATH;
    std::vector<std::string> argv = {"wordlist"};
    std::vector<std::string> env = sanitizerSettings();
    int in = devNull(); // -1: closed
    Sink out = Sink::file();
    Sink err = Sink::records();
    // The child starts with these blocked, and with the others unblocked.
    std::vector<int> blocked;
    // Of kWriteSignals, these start ignored and the others at their default.
    std::vector<int> ignored;
    // Lowered to the inherited hard limit where that is lower.
    rlim_t fileSize = kOutputCap;
    // Unset: the inherited limit. A test may not ask for more than the hard
    // limit; it checks hardLimit(RLIMIT_AS) and skips instead.
    std::optional<rlim_t> addressSpace;

    Result run()
    {
        std::vector<char*> args = pointers(argv);
        std::vector<char*> vars = pointers(env);
        Pair report = makePipe(); // errno of the step that failed, if it never started
        const pid_t pid = ::fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork: " << std::strerror(errno);
            return {"not started", "", "", {}, {}};
        }
        if (pid == 0) {
            start(args.data(), vars.data(), report.second.get());
        }
        report.second = Fd();
        out.started();
        err.started();

        std::string status = collect(pid);
        int error = 0;
        if (::read(report.first.get(), &error, sizeof error) == sizeof error) {
            status = std::string("not started: ") + std::strerror(error);
        }
        out.finished();
        err.finished();
        return {status, out.bytes(), err.bytes(), out.writes(), err.writes()};
    }

private:
    // In the forked child, which may make only async-signal-safe calls.
    [[noreturn]] void start(char* const* args, char* const* vars, int report) const
    {
        if (setUp()) {
            ::execve(program.c_str(), args, vars);
        }
        const int error = errno;
        if (::write(report, &error, sizeof error) < 0) {
            // The parent then sees exit status 127 without the reason.
        }
        ::_exit(127);
    }

    // stdin, stdout and stderr, the signal state and the limits.
    [[nodiscard]] bool setUp() const
    {
        const std::array<int, 3> streams = {in, out.forChild(), err.forChild()};
        // Each moves out of the way first, so that no dup2 below overwrites
        // one that is still to come.
        std::array<int, 3> moved = {-1, -1, -1};
        for (std::size_t target = 0; target < streams.size(); ++target) {
            if (streams.at(target) >= 0) {
                moved.at(target) = ::fcntl(streams.at(target), F_DUPFD, 10);
                if (moved.at(target) < 0) {
                    return false;
                }
            }
        }
        for (std::size_t target = 0; target < moved.size(); ++target) {
            const int fd = static_cast<int>(target);
            if (moved.at(target) < 0) {
                ::close(fd); // fails harmlessly where it is closed already
            } else if (::dup2(moved.at(target), fd) < 0 || ::close(moved.at(target)) < 0) {
                return false;
            }
        }
        return setSignals() && setLimits();
    }

    [[nodiscard]] bool setSignals() const
    {
        sigset_t mask;
        const auto block = [&mask](int signal) { return sigaddset(&mask, signal) == 0; };
        const auto dispose = [this](int signal) {
            const bool ignore = std::find(ignored.begin(), ignored.end(), signal) != ignored.end();
            return ::signal(signal, ignore ? SIG_IGN : SIG_DFL) != SIG_ERR;
        };
        return sigemptyset(&mask) == 0 && std::all_of(blocked.begin(), blocked.end(), block) &&
               ::sigprocmask(SIG_SETMASK, &mask, nullptr) == 0 &&
               std::all_of(kWriteSignals.begin(), kWriteSignals.end(), dispose);
    }

    // Only the soft limits change, and never above the hard ones.
    [[nodiscard]] bool setLimits() const
    {
        rlimit files{};
        if (::getrlimit(RLIMIT_FSIZE, &files) != 0) {
            return false;
        }
        files.rlim_cur = std::min(fileSize, files.rlim_max);
        if (::setrlimit(RLIMIT_FSIZE, &files) != 0) {
            return false;
        }
        if (!addressSpace) {
            return true;
        }
        rlimit memory{};
        if (::getrlimit(RLIMIT_AS, &memory) != 0) {
            return false;
        }
        memory.rlim_cur = *addressSpace;
        return ::setrlimit(RLIMIT_AS, &memory) == 0;
    }

    // Reads the sinks until they end and waits for the child to exit, within
    // the deadline; kills the child at the deadline or once it floods a sink.
    std::string collect(pid_t pid)
    {
        // Readable once the child has exited, so that poll wakes for the exit
        // as for output. Where pidfd_open is missing (ENOSYS) or refused
        // (EPERM, by a seccomp profile), poll wakes every kTick instead. It is
        // called through syscall(2): Debian's glibc before 2.36-9+deb12u15
        // declares pidfd_open without C linkage, and older ones lack it.
        const Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        int status = 0;
        bool running = true;
        std::string killedFor;
        while (running || out.readEnd() >= 0 || err.readEnd() >= 0) {
            killedFor = watch(running ? exited.get() : -1, running && exited.get() < 0, deadline);
            if (!killedFor.empty()) {
                break;
            }
            if (running) {
                const pid_t waited = ::waitpid(pid, &status, WNOHANG);
                if (waited < 0 && errno != EINTR) {
                    ADD_FAILURE() << "waitpid: " << std::strerror(errno);
                    return "not waited for";
                }
                running = waited != pid;
            }
        }
        if (running) {
            ::kill(pid, SIGKILL);
        }
        while (running && ::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                ADD_FAILURE() << "waitpid: " << std::strerror(errno);
                return "not waited for";
            }
        }
        return killedFor.empty() ? describe(status) : killedFor;
    }

    // Waits until exited is readable, a sink has bytes or has ended, or, with
    // tick, kTick has passed; reads the sinks that are ready. Returns why the
    // child must be killed, or "".
    std::string watch(int exited, bool tick, std::chrono::steady_clock::time_point deadline)
    {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (wait.count() <= 0) {
            return kHung;
        }
        if (tick) {
            wait = std::min(wait, kTick);
        }
        // poll skips the entries whose descriptor is negative.
        std::array<pollfd, 3> watched = {
            {{exited, POLLIN, 0}, {out.readEnd(), POLLIN, 0}, {err.readEnd(), POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count()) + 1) < 0 &&
            errno != EINTR) {
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            return "not watched";
        }
        const std::array<Sink*, 2> sinks = {&out, &err};
        for (std::size_t i = 0; i < sinks.size(); ++i) {
            if (watched.at(i + 1).revents != 0) {
                sinks.at(i)->readSome();
            }
            if (sinks.at(i)->flooded()) {
                return kFlooded;
            }
        }
        return "";
    }
};

// Table rows carry their own names, for test names and failure messages.
template <class Row> std::string rowName(const testing::TestParamInfo<Row>& row)
{
    return row.param.name;
}

void expectLine(const Result& result)
{
    EXPECT_EQ(result.status, kExit0);
    EXPECT_EQ(result.out, kLine);
    EXPECT_EQ(result.err, "");
}

// The run ended with status 1 and the message, written in a single write(2).
void expectDiagnostic(const Result& result, const std::string& message)
{
    EXPECT_EQ(result.status, kExit1);
    EXPECT_EQ(result.errWrites, std::vector<std::string>{message});
}

// --- The line, on each kind of standard output -----------------------------

struct Stdout {
    const char* name;
    Sink (*make)();
};

void PrintTo(const Stdout& row, std::ostream* os)
{
    *os << row.name;
}

class Output : public testing::TestWithParam<Stdout> {};

TEST_P(Output, IsExactlyTheLine)
{
    Child child;
    child.out = GetParam().make();
    if (!child.out.unavailable().empty()) {
        GTEST_SKIP() << child.out.unavailable();
    }
    expectLine(child.run());
}

// A terminal makes the output line buffered rather than fully buffered.
INSTANTIATE_TEST_SUITE_P(Sinks, Output,
                         testing::Values(Stdout{"RegularFile", Sink::file},
                                         Stdout{"Pipe", Sink::pipe},
                                         Stdout{"Terminal", Sink::terminal},
                                         Stdout{"Socket", Sink::records}),
                         rowName<Stdout>);

TEST(Output, LeavesInOneWrite)
{
    // One write(2) keeps the line whole where other writers share the pipe
    // or socket: the run's single record must be the whole line.
    Child child;
    child.out = Sink::records();
    const Result result = child.run();
    EXPECT_EQ(result.status, kExit0);
    EXPECT_EQ(result.outWrites, std::vector<std::string>{kLine});
}

// --- Nothing is read: arguments, environment, stdin -------------------------

struct Invocation {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> env; // added to the sanitizer settings
};

void PrintTo(const Invocation& row, std::ostream* os)
{
    *os << row.name;
}

class Ignored : public testing::TestWithParam<Invocation> {};

TEST_P(Ignored, LineIsUnchanged)
{
    Child child;
    child.argv = GetParam().argv;
    child.env.insert(child.env.end(), GetParam().env.begin(), GetParam().env.end());
    expectLine(child.run());
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, Ignored,
    testing::Values(Invocation{"NoArguments", {"wordlist"}, {}},
                    Invocation{"Help", {"wordlist", "--help"}, {}},
                    Invocation{"Version", {"wordlist", "--version"}, {}},
                    Invocation{"ShortOptionsAndDashes", {"wordlist", "-h", "-", "--", "-x"}, {}},
                    Invocation{"EmptyArgument", {"wordlist", ""}, {}},
                    Invocation{"Words", {"wordlist", "five", "six", "one, two"}, {}},
                    Invocation{"LongArgument", {"wordlist", std::string(100000, 'x')}, {}},
                    Invocation{"NoArgv0", {}, {}},
                    Invocation{"OtherArgv0", {"/some/other/name"}, {}},
                    Invocation{"Locale", {"wordlist"}, {"LANG=de_DE.UTF-8", "LC_ALL=fr_FR.UTF-8"}},
                    Invocation{"PosixlyCorrect", {"wordlist"}, {"POSIXLY_CORRECT=1"}},
                    Invocation{"Junk", {"wordlist"}, {"=", "NOEQUALS", "WORDLIST=five, six"}}),
    rowName<Invocation>);

// The child's stdin, and the input that waits on it. The test holds the
// other end open, so a program that read stdin would wait until the deadline
// or take some of the input.
struct Input {
    Fd child; // -1: stdin closed
    Fd other; // a pipe's write end, or a terminal's master
    std::string waiting;
    std::string unavailable;
};

Input closedStdin()
{
    return {};
}

Input pipeWithInput()
{
    Pair pipe = makePipe();
    Input input{std::move(pipe.first), std::move(pipe.second), "one, two\nthree\n", ""};
    if (::write(input.other.get(), input.waiting.data(), input.waiting.size()) !=
        static_cast<ssize_t>(input.waiting.size())) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    return input;
}

// A terminal in its default, canonical mode, where a read waits for a line.
Input terminalWithTyped(const std::string& typed)
{
    Terminal tty = openTerminal();
    Input input{std::move(tty.slave), std::move(tty.master), typed, tty.unavailable};
    if (!input.unavailable.empty() || typed.empty()) {
        return input;
    }
    if (::write(input.other.get(), typed.data(), typed.size()) !=
        static_cast<ssize_t>(typed.size())) {
        ADD_FAILURE() << "write: " << std::strerror(errno);
    }
    // The terminal passes typed input on asynchronously: wait until the
    // line can be read.
    pollfd line = {input.child.get(), POLLIN, 0};
    if (::poll(&line, 1, static_cast<int>(kDeadline / std::chrono::milliseconds(1))) != 1) {
        ADD_FAILURE() << "the typed line did not reach the terminal";
    }
    return input;
}

Input terminalNothingTyped()
{
    return terminalWithTyped("");
}

Input terminalLineTyped()
{
    return terminalWithTyped("y\n");
}

struct Stdin {
    const char* name;
    Input (*make)();
};

void PrintTo(const Stdin& row, std::ostream* os)
{
    *os << row.name;
}

class Unread : public testing::TestWithParam<Stdin> {};

TEST_P(Unread, StdinIsLeftAsItWas)
{
    Input input = GetParam().make();
    if (!input.unavailable.empty()) {
        GTEST_SKIP() << input.unavailable;
    }
    Child child;
    child.in = input.child.get();
    expectLine(child.run());
    if (input.child.get() >= 0) {
        EXPECT_EQ(pending(input.child.get()), static_cast<int>(input.waiting.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Stdin, Unread,
                         testing::Values(Stdin{"Closed", closedStdin},
                                         Stdin{"PipeWithInput", pipeWithInput},
                                         Stdin{"TerminalNothingTyped", terminalNothingTyped},
                                         Stdin{"TerminalLineTyped", terminalLineTyped}),
                         rowName<Stdin>);

// --- Write errors -----------------------------------------------------------

struct Unwritable {
    const char* name;
    const char* path; // opened with flags, or nullptr for a closed stdout
    int flags;
    int error;
};

const std::array<Unwritable, 3> kUnwritable = {{
    {"DeviceFull", "/dev/full", O_WRONLY, ENOSPC},
    {"Closed", nullptr, 0, EBADF},
    {"OpenReadOnly", "/dev/null", O_RDONLY, EBADF},
}};

// The program under test. Besides the shipped one: the build whose every
// successful allocation leaves errno at ENOMEM, and the same build with the
// free store exhausted once the four nodes are made.
struct Program {
    const char* name;
    const char* path;
    std::vector<std::string> env;
};

const Program kShipped{"Shipped", WORDLIST_PATH, {}};
const Program kErrnoClobbered{"ErrnoClobbered", WORDLIST_FAILING_NEW_PATH, {}};
const Program kExhaustedAfterNodes{
    "ExhaustedAfterNodes", WORDLIST_FAILING_NEW_PATH, {"WORDLIST_FAIL_NEW=5"}};

void PrintTo(const Unwritable& row, std::ostream* os)
{
    *os << row.name;
}

void PrintTo(const Program& row, std::ostream* os)
{
    *os << row.name;
}

Child childOf(const Program& program)
{
    Child child;
    child.program = program.path;
    child.env.insert(child.env.end(), program.env.begin(), program.env.end());
    return child;
}

// Runs child with stdout on sink.
Result runOn(const Unwritable& sink, Child child)
{
    Fd out;
    if (sink.path != nullptr) {
        out = openPath(sink.path, sink.flags);
    }
    child.out = Sink::given(out.get());
    return child.run();
}

class WriteError : public testing::TestWithParam<std::tuple<Unwritable, Program>> {};

TEST_P(WriteError, IsReportedWithStatus1)
{
    const auto& [sink, program] = GetParam();
    expectDiagnostic(runOn(sink, childOf(program)), writeError(sink.error));
}

INSTANTIATE_TEST_SUITE_P(Sinks, WriteError,
                         testing::Combine(testing::ValuesIn(kUnwritable),
                                          testing::Values(kShipped, kErrnoClobbered,
                                                          kExhaustedAfterNodes)),
                         [](const testing::TestParamInfo<WriteError::ParamType>& row) {
                             return std::string(std::get<0>(row.param).name) + "_" +
                                    std::get<1>(row.param).name;
                         });

// A write that fails and raises a signal: SIGPIPE for stdout on a pipe that
// has no reader, SIGXFSZ for stdout on a file that may grow to 10 bytes,
// where the first 10 bytes of the line fit. At its default the signal ends
// the run; ignored or blocked, it leaves the write error to report.
enum class Disposition { Default, Ignored, Blocked };

struct SignalCase {
    const char* name;
    int signal;
    int error;
    Disposition disposition;
};

void PrintTo(const SignalCase& row, std::ostream* os)
{
    *os << row.name;
}

constexpr rlim_t kFileSize = 10;

// A run of the case, with stdout on brokenPipe where the signal is SIGPIPE.
Child signalChild(const SignalCase& row, int brokenPipe)
{
    Child child;
    if (row.signal == SIGPIPE) {
        child.out = Sink::given(brokenPipe);
    } else {
        child.fileSize = kFileSize;
    }
    if (row.disposition == Disposition::Ignored) {
        child.ignored = {row.signal};
    } else if (row.disposition == Disposition::Blocked) {
        child.blocked = {row.signal};
    }
    return child;
}

class WriteSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(WriteSignal, EndsTheRunOrLeavesTheErrorToReport)
{
    const SignalCase& row = GetParam();
    if (row.signal == SIGXFSZ && hardLimit(RLIMIT_FSIZE) < kFileSize) {
        GTEST_SKIP() << "the hard file-size limit is below " << kFileSize << " bytes";
    }
    const Fd pipe = brokenPipe();
    const Result result = signalChild(row, pipe.get()).run();
    if (row.disposition == Disposition::Default) {
        EXPECT_EQ(result.status, describe(row.signal));
        EXPECT_EQ(result.err, "");
    } else {
        expectDiagnostic(result, writeError(row.error));
    }
    if (row.signal == SIGXFSZ) {
        EXPECT_EQ(result.out, kLine.substr(0, kFileSize));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, WriteSignal,
    testing::Values(SignalCase{"BrokenPipe", SIGPIPE, EPIPE, Disposition::Default},
                    SignalCase{"BrokenPipeSigpipeIgnored", SIGPIPE, EPIPE, Disposition::Ignored},
                    SignalCase{"BrokenPipeSigpipeBlocked", SIGPIPE, EPIPE, Disposition::Blocked},
                    SignalCase{"FileSizeLimit", SIGXFSZ, EFBIG, Disposition::Default},
                    SignalCase{"FileSizeLimitSigxfszIgnored", SIGXFSZ, EFBIG, Disposition::Ignored},
                    SignalCase{"FileSizeLimitSigxfszBlocked", SIGXFSZ, EFBIG,
                               Disposition::Blocked}),
    rowName<SignalCase>);

TEST(WriteError, StatusAloneTellsWhenStderrFailsToo)
{
    const Fd full = openPath("/dev/full", O_WRONLY);
    for (const int err : {-1, full.get()}) {
        Child child;
        child.out = Sink::given(full.get());
        child.err = Sink::given(err);
        EXPECT_EQ(child.run().status, kExit1) << "stderr fd " << err;
    }
}

// Fills a non-blocking pipe until a write of one byte would block; returns
// how many bytes it holds.
std::size_t fill(int fd)
{
    std::size_t filled = 0;
    const std::string chunk(4096, 'x');
    for (const std::size_t size : {chunk.size(), std::size_t{1}}) {
        ssize_t n = 0;
        while ((n = ::write(fd, chunk.data(), size)) > 0) {
            filled += static_cast<std::size_t>(n);
        }
        if (errno != EAGAIN) {
            ADD_FAILURE() << "write: " << std::strerror(errno);
        }
    }
    return filled;
}

TEST(WriteError, StderrOnAFullNonBlockingPipeIsNotRetried)
{
    const Fd full = openPath("/dev/full", O_WRONLY);
    Pair pipe = makePipe();
    ASSERT_EQ(::fcntl(pipe.second.get(), F_SETFL, O_NONBLOCK), 0) << std::strerror(errno);
    const std::size_t filled = fill(pipe.second.get());
    Child child;
    child.out = Sink::given(full.get());
    child.err = Sink::given(pipe.second.get());
    EXPECT_EQ(child.run().status, kExit1);
    EXPECT_EQ(pending(pipe.first.get()), static_cast<int>(filled));
}

TEST(WriteError, StderrOnBrokenPipeKillsWithSigpipe)
{
    const Fd full = openPath("/dev/full", O_WRONLY);
    const Fd pipe = brokenPipe();
    Child child;
    child.out = Sink::given(full.get());
    child.err = Sink::given(pipe.get());
    EXPECT_EQ(child.run().status, describe(SIGPIPE));
}

// A locale that translates the C library's messages, or "" where none is
// installed.
std::string translatingLocale()
{
    for (const char* name : {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"}) {
        const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
        if (locale == nullptr) {
            continue;
        }
        const bool translates = std::string(::strerror_l(ENOSPC, locale)) != std::strerror(ENOSPC);
        ::freelocale(locale);
        if (translates) {
            return name;
        }
    }
    return "";
}

// The second run wrote the same diagnostic as the first, and ended the same way.
void expectSame(const Result& plain, const Result& localized, const std::string& what)
{
    EXPECT_EQ(localized.errWrites, plain.errWrites) << what;
    EXPECT_EQ(localized.status, plain.status) << what;
}

TEST(Diagnostics, AreTheSameUnderATranslatingLocale)
{
    const std::string locale = translatingLocale();
    if (locale.empty()) {
        GTEST_SKIP() << "no installed locale translates the C library's messages (Debian: "
                        "locales and libc-l10n, then localedef -i fr_FR -f UTF-8 fr_FR.UTF-8)";
    }
    const std::vector<std::string> settings = {"LANG=" + locale, "LC_ALL=" + locale,
                                               "LC_MESSAGES=" + locale};
    const auto translated = [&settings](Child child) {
        child.env.insert(child.env.end(), settings.begin(), settings.end());
        return child;
    };
    for (const Unwritable& sink : kUnwritable) {
        const Result plain = runOn(sink, Child());
        EXPECT_EQ(plain.errWrites, std::vector<std::string>{writeError(sink.error)}) << sink.name;
        expectSame(plain, runOn(sink, translated(Child())), sink.name + (" under " + locale));
    }
    const Program exhausted{"", WORDLIST_FAILING_NEW_PATH, {"WORDLIST_FAIL_NEW=1"}};
    const Result plain = childOf(exhausted).run();
    EXPECT_EQ(plain.errWrites, std::vector<std::string>{kOutOfMemory});
    expectSame(plain, translated(childOf(exhausted)).run(), "out of memory under " + locale);
}

// --- Allocation failure -----------------------------------------------------

Child exhaustedFrom(unsigned call)
{
    return childOf({"", WORDLIST_FAILING_NEW_PATH, {"WORDLIST_FAIL_NEW=" + std::to_string(call)}});
}

class OutOfMemory : public testing::TestWithParam<unsigned> {};

TEST_P(OutOfMemory, AtEachNodeIsReportedAndNothingIsWritten)
{
    const Result result = exhaustedFrom(GetParam()).run();
    expectDiagnostic(result, kOutOfMemory);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Node, OutOfMemory, testing::Values(1U, 2U, 3U, 4U),
                         testing::PrintToStringParamName());

TEST(OutOfMemory, NoAllocationAfterTheNodes)
{
    // The four nodes are the program's only operator new calls: a free store
    // that is exhausted once they are made changes nothing.
    expectLine(childOf(kExhaustedAfterNodes).run());
}

// How a run under an address-space limit ended.
enum class Outcome { KilledEarly, LoaderFailed, OutOfMemory, Line, Other };

// Under the lowest limits the kernel cannot map the program, or, a little
// higher, the dynamic loader dies by SIGSEGV at its first allocation; both
// end the run silently, and count as KilledEarly, but only below the limits
// where the loader has once reported its failure with status 127. Neither
// writes on stdout.
Outcome outcome(const Result& result, bool loaderHasRun)
{
    if (result.status == kExit0 && result.out == kLine && result.err.empty()) {
        return Outcome::Line;
    }
    if (!result.out.empty()) {
        return Outcome::Other;
    }
    if (result.status == kExit1 && result.errWrites == std::vector<std::string>{kOutOfMemory}) {
        return Outcome::OutOfMemory;
    }
    if (result.status == describe(127 << 8)) {
        return Outcome::LoaderFailed;
    }
    const bool killed = result.status == describe(SIGSEGV) || result.status == describe(SIGKILL);
    const bool notStarted = result.status.rfind("not started", 0) == 0;
    if (!loaderHasRun && result.err.empty() && (killed || notStarted)) {
        return Outcome::KilledEarly;
    }
    return Outcome::Other;
}

// Runs the shipped program under address-space limits that rise in 8 KiB
// steps, from too little for the kernel to map it, through the limits where
// the dynamic loader fails and then those where main runs out of memory, to
// enough to print the line 16 times in a row. No run may end otherwise. The
// limits stay below the inherited hard limit: where that is too low to reach
// the end, the test skips.
TEST(OutOfMemory, UnderAnAddressSpaceLimitNoRunAborts)
{
#if WORDLIST_LINKED_STATICALLY
    GTEST_SKIP() << "a static binary never reaches main under a low limit: it exits 127 or dies "
                    "by SIGSEGV in the C library's start-up, also above limits where it exits 127";
#elif defined(WORDLIST_TEST_ASAN)
    GTEST_SKIP() << "AddressSanitizer cannot reserve its shadow memory under a low limit";
#endif
    constexpr rlim_t kStep = 8 << 10;
    constexpr rlim_t kMost = rlim_t{256} << 20;
    std::array<unsigned, 4> runs{}; // by Outcome, but for Other
    const auto count = [&runs](Outcome ended) -> unsigned& {
        return runs.at(static_cast<std::size_t>(ended));
    };
    unsigned linesInARow = 0;
    const rlim_t hard = hardLimit(RLIMIT_AS);
    for (rlim_t limit = 0; linesInARow < 16; limit += kStep) {
        ASSERT_LE(limit, kMost) << "no run printed the line";
        if (limit > hard) {
            GTEST_SKIP() << "the sweep needs address-space limits above the hard limit of " << hard
                         << " bytes";
        }
        Child child;
        child.addressSpace = limit;
        const Result result = child.run();
        const Outcome ended = outcome(result, count(Outcome::LoaderFailed) > 0);
        ASSERT_NE(ended, Outcome::Other)
            << "under a limit of " << limit << " bytes: " << result.status << ", stdout '"
            << result.out << "', stderr '" << result.err << "'";
        ++count(ended);
        linesInARow = ended == Outcome::Line ? linesInARow + 1 : 0;
    }
    std::cout << "runs: " << count(Outcome::KilledEarly)
              << " killed before the loader could report (not mapped, or the loader crashed), "
              << count(Outcome::LoaderFailed) << " failed in the loader, "
              << count(Outcome::OutOfMemory) << " out of memory, " << count(Outcome::Line)
              << " printed the line\n";
    // The sweep must have crossed the limits where main runs out of memory.
    EXPECT_GT(count(Outcome::LoaderFailed), 0U);
    EXPECT_GT(count(Outcome::OutOfMemory), 0U);
}

} // namespace
