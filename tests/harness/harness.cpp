// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "harness.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace harness {

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

int checked(int result, const char* what)
{
    if (result < 0) {
        fail(what);
    }
    return result;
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

// The bytes as a C string literal, cut after limit bytes.
std::string quoted(const std::string& bytes)
{
    constexpr std::size_t limit = 300;
    std::string text = "\"";
    for (const char c : bytes.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            constexpr std::array<char, 17> hex = {"0123456789abcdef"};
            text += "\\x";
            text += hex.at(byte >> 4U);
            text += hex.at(byte & 0xfU);
        } else {
            text += c; // UTF-8 stays readable
        }
    }
    text += '"';
    if (bytes.size() > limit) {
        text += "...";
    }
    return text;
}

void describeStream(std::ostream& os, const char* name, const std::string& bytes,
                    const std::vector<std::string>& writes)
{
    os << "\n  " << name << ": ";
    if (writes.empty()) {
        os << bytes.size() << " bytes " << quoted(bytes);
        return;
    }
    os << writes.size() << (writes.size() == 1 ? " write" : " writes");
    for (const std::string& write : writes) {
        os << ' ' << quoted(write);
    }
}

} // namespace

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1))
{
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Fd openPath(const char* path, int flags)
{
    const int fd = ::open(path, flags | O_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (fd < 0) {
        fail(path);
    }
    return Fd(fd);
}

Pair makePipe()
{
    std::array<int, 2> ends = {-1, -1};
    checked(::pipe2(ends.data(), O_CLOEXEC), "pipe2");
    return {Fd(ends[0]), Fd(ends[1])};
}

Pair makeSocketPair(int type)
{
    std::array<int, 2> ends = {-1, -1};
    checked(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends.data()), "socketpair");
    return {Fd(ends[0]), Fd(ends[1])};
}

Fd brokenPipe()
{
    return std::move(makePipe().second);
}

Terminal openTerminal()
{
    Terminal tty;
    tty.master = Fd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int master = tty.master.get();
    const char* name = nullptr;
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
        name = ::ptsname(master); // NOLINT(concurrency-mt-unsafe): one thread
    }
    if (name != nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        tty.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    if (tty.slave.get() < 0) {
        tty.unavailable = std::string("no pseudo-terminal can be opened: ") + std::strerror(errno);
    }
    return tty;
}

int pending(int fd)
{
    int bytes = -1;
    checked(::ioctl(fd, FIONREAD, &bytes), "FIONREAD"); // NOLINT(cppcoreguidelines-pro-type-vararg)
    return bytes;
}

std::size_t fill(int fd)
{
    checked(::fcntl(fd, F_SETFL, statusFlags(fd) | O_NONBLOCK), "F_SETFL");
    std::size_t filled = 0;
    const std::string chunk(4096, 'x');
    for (const std::size_t size : {chunk.size(), std::size_t{1}}) {
        ssize_t n = 0;
        while ((n = ::write(fd, chunk.data(), size)) > 0) {
            filled += static_cast<std::size_t>(n);
        }
        if (errno != EAGAIN) {
            fail("write");
        }
    }
    return filled;
}

int statusFlags(int fd)
{
    return checked(::fcntl(fd, F_GETFL), "F_GETFL"); // NOLINT(cppcoreguidelines-pro-type-vararg)
}

int nullInput()
{
    static const Fd null = openPath("/dev/null", O_RDONLY);
    return null.get();
}

rlim_t hardLimit(int resource)
{
    rlimit limit{};
    checked(::getrlimit(resource, &limit), "getrlimit");
    return limit.rlim_max;
}

std::vector<std::string> sanitizerSettings()
{
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::size_t name = variable.find("SAN_OPTIONS=");
        if (name != std::string::npos && variable.find('=') == name + 11) {
            kept.push_back(variable);
        }
    }
    return kept;
}

Outcome exitedWith(int status)
{
    return {Outcome::Kind::Exited, status};
}

Outcome killedBy(int signal)
{
    return {Outcome::Kind::Killed, signal};
}

Outcome hung()
{
    return {Outcome::Kind::Hung, 0};
}

Outcome flooded()
{
    return {Outcome::Kind::Flooded, 0};
}

Outcome notStarted(int error)
{
    return {Outcome::Kind::NotStarted, error};
}

Outcome fromWaitStatus(int status)
{
    if (WIFEXITED(status)) {
        return exitedWith(WEXITSTATUS(status));
    }
    return killedBy(WTERMSIG(status));
}

std::ostream& operator<<(std::ostream& os, const Outcome& outcome)
{
    switch (outcome.kind()) {
    case Outcome::Kind::Exited:
        return os << "exited with status " << outcome.code();
    case Outcome::Kind::Killed:
        return os << "killed by signal " << outcome.code() << " (" << ::strsignal(outcome.code())
                  << ")"; // NOLINT(concurrency-mt-unsafe)
    case Outcome::Kind::Hung:
        return os << "hung: still running at the deadline";
    case Outcome::Kind::Flooded:
        return os << "flooded: wrote more than the cap";
    case Outcome::Kind::NotStarted:
        return os << "not started: "
                  << std::strerror(outcome.code()); // NOLINT(concurrency-mt-unsafe)
    }
    return os << "unknown outcome";
}

void PrintTo(const Outcome& outcome, std::ostream* os)
{
    *os << outcome;
}

std::ostream& operator<<(std::ostream& os, const Result& result)
{
    os << result.outcome;
    describeStream(os, "stdout", result.out, result.outWrites);
    describeStream(os, "stderr", result.err, result.errWrites);
    return os;
}

void PrintTo(const Result& result, std::ostream* os)
{
    *os << result;
}

Sink Sink::file()
{
    std::string name = (std::filesystem::temp_directory_path() / "wordlist-test-XXXXXX").string();
    Sink sink(Kind::File);
    sink.child_ = Fd(checked(::mkostemp(name.data(), O_CLOEXEC), "mkostemp"));
    ::unlink(name.c_str());
    return sink;
}

Sink Sink::pipe()
{
    Pair ends = makePipe();
    Sink sink(Kind::Pipe);
    sink.parent_ = std::move(ends.first);
    sink.child_ = std::move(ends.second);
    return sink;
}

Sink Sink::records()
{
    Pair ends = makeSocketPair(SOCK_SEQPACKET);
    Sink sink(Kind::Records);
    sink.parent_ = std::move(ends.first);
    sink.child_ = std::move(ends.second);
    return sink;
}

Sink Sink::terminal()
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
    checked(::tcgetattr(sink.child_.get(), &mode), "tcgetattr");
    ::cfmakeraw(&mode);
    checked(::tcsetattr(sink.child_.get(), TCSANOW, &mode), "tcsetattr");
    return sink;
}

Sink Sink::given(int fd)
{
    Sink sink(Kind::Given);
    sink.given_ = fd;
    return sink;
}

int Sink::forChild() const
{
    return kind_ == Kind::Given ? given_ : child_.get();
}

int Sink::readEnd() const
{
    return reading_ ? parent_.get() : -1;
}

// Once the child has its copy, the parent lets go of the child's end of a
// pipe, socket or terminal, so that reading its own end ends when the child's
// copy closes.
void Sink::started()
{
    if (kind_ == Kind::Pipe || kind_ == Kind::Records || kind_ == Kind::Terminal) {
        child_ = Fd();
        reading_ = true;
    }
}

// Reads what is ready on the parent's end, and stops reading once it has
// ended or once the child has written more than cap. A record is read whole:
// the buffer is larger than the largest record a socket with the default
// buffer sizes takes, and one larger still counts as a flood. A write of no
// bytes arrives as an empty record, which a read returns as 0, as it does the
// end: so a records sink has ended only once its peer has hung up and nothing
// is left to read.
void Sink::readSome(const pollfd& ready, std::size_t cap)
{
    constexpr std::size_t size = std::size_t{256} << 10;
    std::vector<char> buffer(size);
    const ssize_t n = kind_ == Kind::Records
                          ? ::recv(parent_.get(), buffer.data(), buffer.size(), MSG_TRUNC)
                          : ::read(parent_.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) {
        return;
    }
    const bool empty = n == 0 && kind_ == Kind::Records &&
                       ((ready.revents & POLLHUP) == 0 || pending(parent_.get()) > 0);
    // EIO: a terminal master whose slave has closed.
    if (n <= 0 && !empty) {
        reading_ = false;
        return;
    }
    const std::size_t got = std::min(static_cast<std::size_t>(n), size);
    const std::string bytes(buffer.data(), got);
    bytes_ += bytes;
    if (kind_ == Kind::Records) {
        writes_.push_back(bytes);
    }
    if (bytes_.size() > cap || got < static_cast<std::size_t>(n)) {
        reading_ = false;
        flooded_ = true;
    }
}

// Reads back a file once the child has ended.
void Sink::finished()
{
    if (kind_ == Kind::File) {
        checked(static_cast<int>(::lseek(child_.get(), 0, SEEK_SET)), "lseek");
        bytes_ = drain(child_.get());
    }
}

Result Child::run()
{
    std::vector<char*> args = pointers(argv);
    std::vector<char*> vars = pointers(env);
    Pair report = makePipe(); // errno of the step that failed, where the child never started
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        start(args.data(), vars.data(), report.second.get());
    }
    report.second = Fd();
    out.started();
    err.started();

    Outcome outcome = collect(pid);
    int error = 0;
    if (::read(report.first.get(), &error, sizeof error) == sizeof error) {
        outcome = notStarted(error);
    }
    out.finished();
    err.finished();
    return {outcome, out.bytes(), err.bytes(), out.writes(), err.writes()};
}

// In the forked child, which may make only async-signal-safe calls.
void Child::start(char* const* args, char* const* vars, int report) const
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

bool Child::setUp() const
{
    return setStreams() && closeOthers() && setSignals() && setLimits();
}

// Descriptors above 2 that the caller inherited without close-on-exec get it
// too, so that the child has only its three streams. Where close_range is
// missing (Linux before 5.11) or refused, each descriptor below the soft
// RLIMIT_NOFILE is marked, up to the first 65536.
bool Child::closeOthers()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return true;
    }
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return false;
    }
    const rlim_t most = std::min(files.rlim_cur, rlim_t{65536});
    for (int fd = 3; static_cast<rlim_t>(fd) < most; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD); // NOLINT(cppcoreguidelines-pro-type-vararg)
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC); // NOLINT(cppcoreguidelines-pro-type-vararg)
        }
    }
    return true;
}

bool Child::setStreams() const
{
    const std::array<int, 3> streams = {in, out.forChild(), err.forChild()};
    // Each moves out of the way first, so that no dup2 below overwrites one
    // that is still to come.
    std::array<int, 3> moved = {-1, -1, -1};
    for (std::size_t target = 0; target < streams.size(); ++target) {
        if (streams.at(target) >= 0) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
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
    return true;
}

bool Child::setSignals() const
{
    const auto listed = [](const std::vector<int>& signals, int signal) {
        return std::find(signals.begin(), signals.end(), signal) != signals.end();
    };
    sigset_t mask;
    if (sigemptyset(&mask) != 0) {
        return false;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (listed(blocked, signal) && sigaddset(&mask, signal) != 0) {
            return false;
        }
        // SIGKILL and SIGSTOP, and the signals the C library keeps for
        // itself, refuse a disposition; they are at their defaults anyway.
        if (signal != SIGKILL && signal != SIGSTOP) {
            static_cast<void>(::signal(signal, listed(ignored, signal) ? SIG_IGN : SIG_DFL));
        }
    }
    return ::sigprocmask(SIG_SETMASK, &mask, nullptr) == 0;
}

// Only the soft limits change, and never above the hard ones.
bool Child::setLimits() const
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

// Reads the sinks until they end and waits for the child to exit, within the
// deadline; kills the child at the deadline or once it floods a sink.
Outcome Child::collect(pid_t pid)
{
    // Readable once the child has exited, so that poll wakes for the exit as
    // for output. Where pidfd_open is missing (ENOSYS) or refused (EPERM, by
    // a seccomp profile), poll wakes every tick instead. It is called through
    // syscall(2): Debian's glibc before 2.36-9+deb12u15 declares pidfd_open
    // without C linkage, and older ones lack it.
    const Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    bool running = true;
    std::optional<Outcome> killedFor;
    while (running || out.readEnd() >= 0 || err.readEnd() >= 0) {
        killedFor = watch(running ? exited.get() : -1, running && exited.get() < 0, until);
        if (killedFor) {
            break;
        }
        if (running) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited < 0 && errno != EINTR) {
                fail("waitpid");
            }
            running = waited != pid;
        }
    }
    if (running) {
        ::kill(pid, SIGKILL);
    }
    while (running && ::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    return killedFor ? *killedFor : fromWaitStatus(status);
}

// Waits until exited is readable, a sink has bytes or has ended, or, with
// tick, a tick has passed; reads the sinks that are ready. Returns why the
// child must be killed, if it must.
std::optional<Outcome> Child::watch(int exited, bool tick,
                                    std::chrono::steady_clock::time_point until)
{
    constexpr std::chrono::milliseconds kTick{2};
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (wait.count() <= 0) {
        return hung();
    }
    if (tick) {
        wait = std::min(wait, kTick);
    }
    // poll skips the entries whose descriptor is negative.
    std::array<pollfd, 3> watched = {
        {{exited, POLLIN, 0}, {out.readEnd(), POLLIN, 0}, {err.readEnd(), POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count()) + 1) < 0 &&
        errno != EINTR) {
        fail("poll");
    }
    const std::array<Sink*, 2> sinks = {&out, &err};
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (watched.at(i + 1).revents != 0) {
            sinks.at(i)->readSome(watched.at(i + 1), cap);
        }
        if (sinks.at(i)->flooded()) {
            return flooded();
        }
    }
    return std::nullopt;
}

} // namespace harness
