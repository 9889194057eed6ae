// Black-box tests: each runs the built program as a child process with chosen
// standard streams, arguments and environment, and checks the bytes it wrote,
// what it said on stderr and how it ended.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kLine = "four, three, two, one\n";

std::string errorMessage(int error)
{
    return std::string("wordlist: write error: ") + std::strerror(error) + "\n";
}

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

// An unlinked regular file, to hand to the child and read back afterwards.
Fd tempFile()
{
    char name[] = "/tmp/wordlist-test-XXXXXX";
    Fd fd = check(::mkostemp(name, O_CLOEXEC), "mkostemp");
    ::unlink(name);
    return fd;
}

Fd openPath(const char* path, int flags)
{
    return check(::open(path, flags | O_CLOEXEC), path);
}

struct Pipe {
    Fd read;
    Fd write;
};

Pipe makePipe()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    }
    return {Fd(ends[0]), Fd(ends[1])};
}

// Everything readable from fd now, from its current offset: for a pipe,
// whatever is buffered in it, up to its write end's closing.
std::string drain(int fd)
{
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::string contents(const Fd& file)
{
    ::lseek(file.get(), 0, SEEK_SET);
    return drain(file.get());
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

int devNull()
{
    static const Fd null = openPath("/dev/null", O_RDONLY);
    return null.get();
}

// One run of the program. Each of fds 0, 1 and 2 is given a copy of the
// descriptor set for it, or is closed where that is -1.
struct Child {
    std::string program = WORDLIST_PATH;
    std::vector<std::string> argv = {"wordlist"};
    std::vector<std::string> env = sanitizerSettings();
    int in = devNull();
    int out = -1;
    int err = -1;
    bool sigpipeIgnored = false;

    // Starts the child, waits for it, and returns its wait status.
    int run()
    {
        // The parent ignores SIGPIPE so that a child can inherit that; every
        // other child has it reset to the default action.
        if (::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
            ADD_FAILURE() << "signal: " << std::strerror(errno);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::array<int, 3> streams = {in, out, err};
        for (std::size_t target = 0; target < streams.size(); ++target) {
            const int fd = static_cast<int>(target);
            if (streams.at(target) < 0) {
                posix_spawn_file_actions_addclose(&actions, fd);
            } else {
                posix_spawn_file_actions_adddup2(&actions, streams.at(target), fd);
            }
        }

        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        if (!sigpipeIgnored) {
            sigaddset(&defaults, SIGPIPE);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<char*> args = pointers(argv);
        std::vector<char*> vars = pointers(env);
        pid_t pid = -1;
        const int error =
            posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), vars.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            ADD_FAILURE() << "posix_spawn " << program << ": " << std::strerror(error);
            return -1;
        }
        int status = -1;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }
};

// How a run ended and what it wrote; out stays empty where stdout was not a
// file of the test's own.
struct Result {
    std::string status;
    std::string out;
    std::string err;
};

// A run with stdout on the given descriptor (-1: closed) and stderr captured.
Result runWithStdout(Child child, int out)
{
    const Fd err = tempFile();
    child.out = out;
    child.err = err.get();
    const std::string status = describe(child.run());
    return {status, "", contents(err)};
}

// A run with stdout and stderr on regular files.
Result runCapturing(Child child)
{
    const Fd out = tempFile();
    Result result = runWithStdout(std::move(child), out.get());
    result.out = contents(out);
    return result;
}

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

// --- The line, on each kind of standard output -----------------------------

TEST(Output, RegularFileHoldsExactlyTheLine)
{
    expectLine(runCapturing(Child{}));
}

TEST(Output, Pipe)
{
    Pipe pipe = makePipe();
    const Result result = runWithStdout(Child{}, pipe.write.get());
    pipe.write = Fd();

    EXPECT_EQ(result.status, kExit0);
    EXPECT_EQ(drain(pipe.read.get()), kLine);
    EXPECT_EQ(result.err, "");
}

// A pseudo-terminal in raw mode, so that a line feed reaches the master side
// untranslated.
struct Terminal {
    Fd master;
    Fd slave;
};

Terminal openTerminal()
{
    Terminal pty{check(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt"), Fd()};
    if (::grantpt(pty.master.get()) != 0 || ::unlockpt(pty.master.get()) != 0) {
        ADD_FAILURE() << "grantpt/unlockpt: " << std::strerror(errno);
        return pty;
    }
    pty.slave = openPath(::ptsname(pty.master.get()), O_RDWR | O_NOCTTY);
    termios mode{};
    if (::tcgetattr(pty.slave.get(), &mode) != 0) {
        ADD_FAILURE() << "tcgetattr: " << std::strerror(errno);
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(pty.slave.get(), TCSANOW, &mode) != 0) {
        ADD_FAILURE() << "tcsetattr: " << std::strerror(errno);
    }
    return pty;
}

// Up to size bytes from the master side. The terminal passes bytes on
// asynchronously; the time-out only bounds a run in which they never come.
std::string readTerminal(const Terminal& pty, std::size_t size)
{
    std::string received;
    pollfd readable{pty.master.get(), POLLIN, 0};
    while (received.size() < size && ::poll(&readable, 1, 10000) == 1) {
        char buffer[64];
        const ssize_t n = ::read(pty.master.get(), buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
}

TEST(Output, Terminal)
{
    // A terminal makes the output line buffered rather than fully buffered.
    const Terminal pty = openTerminal();
    const Result result = runWithStdout(Child{}, pty.slave.get());
    EXPECT_EQ(result.status, kExit0);
    EXPECT_EQ(readTerminal(pty, kLine.size()), kLine);
    EXPECT_EQ(result.err, "");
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
    expectLine(runCapturing(child));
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

TEST(Stdin, Closed)
{
    Child child;
    child.in = -1;
    expectLine(runCapturing(child));
}

TEST(Stdin, PendingInputIsLeftUnread)
{
    Pipe pipe = makePipe();
    const std::string input = "one, two\nthree\n";
    ASSERT_EQ(::write(pipe.write.get(), input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    Child child;
    child.in = pipe.read.get();
    expectLine(runCapturing(child));

    pipe.write = Fd();
    EXPECT_EQ(drain(pipe.read.get()), input);
}

// --- Write errors -----------------------------------------------------------

struct Unwritable {
    const char* name;
    const char* path; // opened with flags, or nullptr for a closed stdout
    int flags;
    int error;
};

void PrintTo(const Unwritable& row, std::ostream* os)
{
    *os << row.name;
}

class WriteError : public testing::TestWithParam<Unwritable> {};

TEST_P(WriteError, IsReportedWithStatus1)
{
    const Unwritable& sink = GetParam();
    Fd out;
    if (sink.path != nullptr) {
        out = openPath(sink.path, sink.flags);
    }
    const Result result = runWithStdout(Child{}, out.get());
    EXPECT_EQ(result.status, kExit1);
    EXPECT_EQ(result.err, errorMessage(sink.error));
}

INSTANTIATE_TEST_SUITE_P(Sinks, WriteError,
                         testing::Values(Unwritable{"DeviceFull", "/dev/full", O_WRONLY, ENOSPC},
                                         Unwritable{"Closed", nullptr, 0, EBADF},
                                         Unwritable{"OpenReadOnly", "/dev/null", O_RDONLY, EBADF}),
                         rowName<Unwritable>);

// A run with stdout on a pipe that has no reader.
Result runOnBrokenPipe(bool sigpipeIgnored)
{
    Pipe pipe = makePipe();
    pipe.read = Fd();
    Child child;
    child.sigpipeIgnored = sigpipeIgnored;
    return runWithStdout(child, pipe.write.get());
}

TEST(WriteError, BrokenPipeWithSigpipeIgnored)
{
    const Result result = runOnBrokenPipe(true);
    EXPECT_EQ(result.status, kExit1);
    EXPECT_EQ(result.err, errorMessage(EPIPE));
}

TEST(WriteError, BrokenPipeKillsWithSigpipeByDefault)
{
    const Result result = runOnBrokenPipe(false);
    EXPECT_EQ(result.status, describe(SIGPIPE));
    EXPECT_EQ(result.err, "");
}

TEST(WriteError, StatusAloneTellsWhenStderrFailsToo)
{
    const Fd full = openPath("/dev/full", O_WRONLY);
    for (const int err : {-1, full.get()}) {
        Child child;
        child.out = full.get();
        child.err = err;
        EXPECT_EQ(describe(child.run()), kExit1) << "stderr fd " << err;
    }
}

// --- Allocation failure -----------------------------------------------------

Child failingNew(unsigned call)
{
    Child child;
    child.program = WORDLIST_FAILING_NEW_PATH;
    child.env.push_back("WORDLIST_FAIL_NEW=" + std::to_string(call));
    return child;
}

class OutOfMemory : public testing::TestWithParam<unsigned> {};

TEST_P(OutOfMemory, AtEachNodeIsReportedAndNothingIsWritten)
{
    const Result result = runCapturing(failingNew(GetParam()));
    EXPECT_EQ(result.status, kExit1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "wordlist: out of memory\n");
}

INSTANTIATE_TEST_SUITE_P(Node, OutOfMemory, testing::Values(1U, 2U, 3U, 4U),
                         testing::PrintToStringParamName());

TEST(OutOfMemory, NoFifthAllocation)
{
    // When the line is written, the four nodes are the program's only
    // allocations: failing a fifth call changes nothing.
    expectLine(runCapturing(failingNew(5)));
}

} // namespace
