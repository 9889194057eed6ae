// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The runner: descriptors and sinks, and a run from fork to the child's end.
// What seccomp does for a run is supervisor.cpp's.

#include "harness.h"

#include "calls.h"
#include "internal.h"
#include "supervisor.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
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
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace harness {

using internal::checked;
using internal::drain;
using internal::fail;

namespace {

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

// The file to execute for command: itself where it holds a slash, or else
// the first executable file of that name in a directory on PATH.
std::string executable(const std::string& command)
{
    if (command.find('/') != std::string::npos) {
        return command;
    }
    const char* path = std::getenv("PATH"); // NOLINT(concurrency-mt-unsafe): one thread
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= directories.size();) {
        const std::size_t to = std::min(directories.find(':', from), directories.size());
        const std::string directory = directories.substr(from, to - from);
        std::string candidate = (directory.empty() ? "." : directory) + "/" + command;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = to + 1;
    }
    return command; // not found: execve says ENOENT
}

// A descriptor of at least 10, above the ones a child's streams take, so
// that setting those leaves it alone; -1 stays -1.
int aboveTheStreams(int fd)
{
    return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
}

// How a stream stands: its file status flags, and a terminal's settings.
struct Snapshot {
    std::optional<int> flags;
    std::optional<termios> settings;
};

Snapshot snapshot(int fd)
{
    Snapshot taken;
    if (fd < 0) {
        return taken;
    }
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) {
        taken.flags = flags;
    }
    if (termios settings{}; ::isatty(fd) == 1 && ::tcgetattr(fd, &settings) == 0) {
        taken.settings = settings;
    }
    return taken;
}

// How after differs from before, for the stream name, or "".
std::string difference(const char* name, const Snapshot& before, const Snapshot& after)
{
    std::ostringstream changed;
    changed << std::hex;
    const auto compare = [&changed, name](const char* what, auto was, auto now) {
        if (was != now) {
            changed << name << "'s " << what << " 0x" << now << ", before 0x" << was << "; ";
        }
    };
    if (before.flags && after.flags) {
        compare("status flags", *before.flags, *after.flags);
    }
    if (before.settings && after.settings) {
        const termios& was = *before.settings;
        const termios& now = *after.settings;
        compare("terminal c_iflag", was.c_iflag, now.c_iflag);
        compare("terminal c_oflag", was.c_oflag, now.c_oflag);
        compare("terminal c_cflag", was.c_cflag, now.c_cflag);
        compare("terminal c_lflag", was.c_lflag, now.c_lflag);
        if (!std::equal(std::begin(was.c_cc), std::end(was.c_cc), std::begin(now.c_cc))) {
            changed << name << "'s terminal c_cc; ";
        }
        compare("terminal output speed", ::cfgetospeed(&was), ::cfgetospeed(&now));
        compare("terminal input speed", ::cfgetispeed(&was), ::cfgetispeed(&now));
    }
    return changed.str();
}

// The calls of the program that was started at path: those of the process
// that first made an execve of path, from there on, a later execve of its
// own among them.
std::vector<Call> callsOf(const std::vector<Call>& all, const std::string& path)
{
    const auto started = std::find_if(all.begin(), all.end(), [&path](const Call& call) {
        return call.native && call.number == SYS_execve && call.text == path;
    });
    std::vector<Call> program;
    if (started == all.end()) {
        return program;
    }
    const pid_t pid = started->pid;
    std::copy_if(std::next(started), all.end(), std::back_inserter(program),
                 [pid](const Call& call) { return call.pid == pid; });
    return program;
}

// The program's calls in result, and the bytes of its writes on stdout and
// stderr.
void traceInto(Result& result, std::vector<Call> calls)
{
    result.calls = std::move(calls);
    for (const Call& call : result.calls) {
        if (!call.native || call.number != SYS_write) {
            continue;
        }
        if (call.args[0] == STDOUT_FILENO) {
            result.outAttempts.push_back(call.text);
        } else if (call.args[0] == STDERR_FILENO) {
            result.errAttempts.push_back(call.text);
        }
    }
}

} // namespace

// --- Sinks ----------------------------------------------------------------------

struct Sink::State {
    enum class Kind { File, Read, Records, Given, AsStdout, Unavailable };
    explicit State(Kind k) : kind(k) {}
    Kind kind;
    Needs needs;
    off_t readFrom = 0; // where a file's bytes of the child begin
    Fd child;           // the end the child gets, held until it has ended
    Fd parent;          // the end this process reads
    int given = -1;
    bool reading = false;
    bool flooded = false;
    std::vector<char> buffer;
    std::string bytes;
    std::vector<std::string> writes;
};

Sink::Sink(std::unique_ptr<State> state) : state_(std::move(state))
{
}

Sink::Sink(Sink&& other) noexcept = default;
Sink& Sink::operator=(Sink&& other) noexcept = default;
Sink::~Sink() = default;

Needs Sink::needs() const
{
    return state_->needs;
}

Sink Sink::fileHolding(off_t held)
{
    auto state = std::make_unique<State>(State::Kind::File);
    state->readFrom = held;
    state->child = temporaryFile();
    checked(::ftruncate(state->child.get(), held), "ftruncate");
    checked(static_cast<int>(::lseek(state->child.get(), held, SEEK_SET)), "lseek");
    return Sink(std::move(state));
}

Sink Sink::appending(const std::string& text)
{
    auto state = std::make_unique<State>(State::Kind::File);
    state->child = temporaryFile();
    const int fd = state->child.get();
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        fail("write");
    }
    checked(::fcntl(fd, F_SETFL, statusFlags(fd) | O_APPEND), "F_SETFL");
    return Sink(std::move(state));
}

Sink Sink::pipe()
{
    Channel ends = makePipe();
    auto state = std::make_unique<State>(State::Kind::Read);
    state->parent = std::move(ends.readEnd);
    state->child = std::move(ends.writeEnd);
    return Sink(std::move(state));
}

// The reading end passes credentials: each record, an empty one too, arrives
// with its sender's, and the end of the stream with none.
Sink Sink::records()
{
    Channel ends = makeSocketPair(SOCK_SEQPACKET);
    const int on = 1;
    checked(::setsockopt(ends.readEnd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on),
            "SO_PASSCRED");
    auto state = std::make_unique<State>(State::Kind::Records);
    state->parent = std::move(ends.readEnd);
    state->child = std::move(ends.writeEnd);
    return Sink(std::move(state));
}

Sink Sink::terminal()
{
    if (!kPseudoTerminal.unmet().empty()) {
        auto state = std::make_unique<State>(State::Kind::Unavailable);
        state->needs = {&kPseudoTerminal};
        return Sink(std::move(state));
    }
    Terminal tty = openTerminal();
    auto state = std::make_unique<State>(State::Kind::Read);
    state->needs = {&kPseudoTerminal};
    state->parent = std::move(tty.master);
    state->child = std::move(tty.slave);
    return Sink(std::move(state));
}

Sink Sink::given(int fd)
{
    auto state = std::make_unique<State>(State::Kind::Given);
    state->given = fd;
    return Sink(std::move(state));
}

Sink Sink::asStdout()
{
    return Sink(std::make_unique<State>(State::Kind::AsStdout));
}

// --- A run ---------------------------------------------------------------------

Needs Child::needs() const
{
    Needs all = out.needs();
    const Needs errs = err.needs();
    all.insert(all.end(), errs.begin(), errs.end());
    if (traced || !answers.empty()) {
        all.push_back(&kSupervision);
    }
    return all;
}

// One run of a Child, from the fork to the child's end.
struct Run {
    using Kind = Sink::State::Kind;

    // What the forked child needs, all made before the fork: it may make only
    // async-signal-safe calls.
    struct Started {
        std::string path;
        std::vector<char*> args;
        std::vector<char*> vars;
        int log;
        int report;
        int control;
    };

    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named for the streams they are
    Run(const Child& c, Sink::State& o, Sink::State& e, supervision::Supervisor& s)
        : child(c), out(o), err(e), supervisor(s)
    {
    }

    const Child& child;
    Sink::State& out;
    Sink::State& err;
    supervision::Supervisor& supervisor;
    // How the streams stood as the child started.
    std::array<Snapshot, 3> before{};
    // How the child left them, where it left them otherwise.
    std::string changed;

    static Result of(const Child& child);
    // What the supervisor of a supervised run is to do: the child's answers,
    // and copies of its stdout and stderr for those that write.
    static supervision::Plan planOf(const Child& child, const Sink::State& out,
                                    const Sink::State& err)
    {
        supervision::Plan plan{child.answers, {}};
        plan.streams[1] = Fd(aboveTheStreams(descriptor(out)));
        plan.streams[2] = Fd(aboveTheStreams(descriptor(err.kind == Kind::AsStdout ? out : err)));
        return plan;
    }
    static std::vector<Call> referenceCalls(const Child& child);

    static Sink::State& state(const Sink& sink) { return *sink.state_; }

    // The descriptor of a sink that is not stdout's, or -1 for none.
    static int descriptor(const Sink::State& sink)
    {
        return sink.kind == Kind::Given ? sink.given : sink.child.get();
    }

    // The descriptor the child gets for its stdout, or -1 for none.
    [[nodiscard]] int forStdout() const { return descriptor(out); }
    // The same for its stderr.
    [[nodiscard]] int forStderr() const
    {
        return err.kind == Kind::AsStdout ? descriptor(out) : descriptor(err);
    }

    // How stdin, stdout and stderr stand, as this process sees them through
    // the descriptors it holds.
    [[nodiscard]] std::array<Snapshot, 3> snapshots() const
    {
        return {snapshot(child.in), snapshot(forStdout()),
                snapshot(err.kind == Kind::AsStdout ? -1 : forStderr())};
    }

    static int readEnd(const Sink::State& sink) { return sink.reading ? sink.parent.get() : -1; }

    [[noreturn]] void start(const Started& started) const;
    [[nodiscard]] bool setStreams(int log) const;
    [[nodiscard]] static bool closeOthers(int from);
    [[nodiscard]] bool setSignals() const;
    [[nodiscard]] bool setLimits() const;
    void ended();
    Outcome collect(pid_t pid);
    std::optional<Outcome> watch(int exited, bool tick, std::chrono::steady_clock::time_point until,
                                 const char*& failed);
    static void readSome(Sink::State& sink, std::size_t cap);
    static std::optional<std::size_t> receive(Sink::State& sink);
    static void finish(Sink::State& sink);
};

// NOLINTNEXTLINE(readability-make-member-function-const): a run uses up its sinks
Result Child::run()
{
    Result result = Run::of(*this);
    if (traced && !reference.empty()) {
        result.referenceCalls = Run::referenceCalls(*this);
    }
    return result;
}

// The calls of child.reference's run, as Child::reference says, made once
// for each set of what they may depend on.
std::vector<Call> Run::referenceCalls(const Child& child)
{
    std::ostringstream key;
    key << child.reference << '\0' << child.directory << '\0' << child.fileSize << '\0'
        << child.addressSpace.value_or(0) << '\0' << child.stack.value_or(0) << '\0'
        << child.descriptors.value_or(0) << '\0';
    for (const std::vector<std::string>* words : {&child.argv, &child.env, &child.launcher}) {
        for (const std::string& word : *words) {
            key << word << '\0';
        }
        key << '\1';
    }
    for (const std::vector<int>* signals : {&child.blocked, &child.ignored}) {
        for (const int signal : *signals) {
            key << signal << ' ';
        }
        key << '\1';
    }
    static std::map<std::string, std::vector<Call>> made;
    if (const auto found = made.find(key.str()); found != made.end()) {
        return found->second;
    }
    Child reference;
    reference.program = child.reference;
    reference.argv = child.argv;
    reference.env = child.env;
    reference.launcher = child.launcher;
    reference.log = child.log;
    reference.out = Sink::file();
    reference.err = Sink::file();
    reference.directory = child.directory;
    reference.blocked = child.blocked;
    reference.ignored = child.ignored;
    reference.fileSize = child.fileSize;
    reference.addressSpace = child.addressSpace;
    reference.stack = child.stack;
    reference.descriptors = child.descriptors;
    reference.traced = true;
    reference.deadline = child.deadline;
    return made.emplace(key.str(), Run::of(reference).calls).first->second;
}

Result Run::of(const Child& child)
{
    const Sink& out = child.out;
    const Sink& err = child.err;
    const std::vector<std::string>& argv = child.argv;
    const std::vector<std::string>& launcher = child.launcher;
    for (const Sink* sink : {&out, &err}) {
        if (Run::state(*sink).kind == Sink::State::Kind::Unavailable) {
            fail(ENOSYS, "a run with a sink that cannot be made here");
        }
    }
    if (const Prerequisite* missing = firstUnmet(child.needs())) {
        fail(ENOSYS, std::string("a run that needs ") + missing->name() + ": " + missing->unmet() +
                         ", which the case does not require");
    }
    Sink::State& outState = Run::state(out);
    Sink::State& errState = Run::state(err);
    if (outState.kind == Sink::State::Kind::AsStdout) {
        fail(EINVAL, "stdout as stdout");
    }
    std::vector<std::string> arguments = argv;
    if (!launcher.empty()) {
        arguments = launcher;
        arguments.push_back(child.program);
        if (argv.size() > 1) {
            arguments.insert(arguments.end(), argv.begin() + 1, argv.end());
        }
    }
    std::optional<supervision::Supervisor> supervised;
    if (child.traced || !child.answers.empty()) {
        supervised.emplace(planOf(child, outState, errState));
    } else {
        supervised.emplace();
    }
    supervision::Supervisor& supervisor = *supervised;
    Run run(child, outState, errState, supervisor);
    const Fd log = launcher.empty() && !child.log ? Fd() : temporaryFile();
    Channel report = makePipe(); // errno of the step that failed, where the child never started
    std::vector<std::string> variables = child.env;
    const Run::Started started{executable(launcher.empty() ? child.program : launcher.front()),
                               pointers(arguments),
                               pointers(variables),
                               log.get(),
                               report.writeEnd.get(),
                               supervisor.childEnd()};
    run.before = run.snapshots();
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        run.start(started);
    }
    report.writeEnd = Fd();
    supervisor.started();
    for (Sink::State* sink : {&outState, &errState}) {
        if (sink->parent.get() >= 0) {
            sink->reading = true;
            sink->buffer.resize(std::size_t{256} << 10);
        }
    }
    Outcome outcome = run.collect(pid);
    int error = 0;
    if (::read(report.readEnd.get(), &error, sizeof error) == sizeof error) {
        outcome = notStarted(error);
    }
    Run::finish(outState);
    Run::finish(errState);
    std::string logged;
    if (log.get() >= 0) {
        checked(static_cast<int>(::lseek(log.get(), 0, SEEK_SET)), "lseek");
        logged = drain(log.get());
    }
    Result result;
    result.outcome = outcome;
    result.out = outState.bytes;
    result.err = errState.bytes;
    result.outWrites = outState.writes;
    result.errWrites = errState.writes;
    result.changed = run.changed;
    result.log = logged;
    if (child.traced) {
        traceInto(result,
                  callsOf(supervisor.calls(), launcher.empty() ? started.path : child.program));
    }
    return result;
}

// In the forked child. The filter comes once the streams, the working
// directory and the signals are set, and before the other descriptors are
// closed, so that an answer can refuse close_range; the limits come last, as
// a low limit on descriptors leaves none for the listener.
void Run::start(const Started& started) const
{
    const int report = aboveTheStreams(started.report);
    const int control = aboveTheStreams(started.control);
    if (report >= 0 && (started.control < 0 || control >= 0) && setStreams(started.log) &&
        (child.directory.empty() || ::chdir(child.directory.c_str()) == 0) && setSignals() &&
        supervisor.install(control) && closeOthers(started.log >= 0 ? kLog + 1 : kLog) &&
        setLimits()) {
        ::execve(started.path.c_str(), started.args.data(), started.vars.data());
    }
    const int error = errno;
    if (::write(report, &error, sizeof error) < 0) {
        // The parent then sees exit status 127 without the reason.
    }
    ::_exit(127);
}

// Descriptors from from on that the caller inherited without close-on-exec
// get it too, so that the child has only its three streams, and a launcher's
// log. Where close_range is missing (Linux before 5.11) or refused, each
// descriptor that /proc/self/fd lists is marked, or where that cannot be
// read, each below the soft RLIMIT_NOFILE, up to the first 65536.
bool Run::closeOthers(int from)
{
    constexpr unsigned closeOnExec = 1U << 2U; // CLOSE_RANGE_CLOEXEC, Linux 5.11
    if (::syscall(calls::kCloseRange, static_cast<unsigned>(from), ~0U, closeOnExec) == 0) {
        return true;
    }
    const auto mark = [](int fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    };
    if (const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        listing >= 0) {
        alignas(dirent64) std::array<char, 4096> entries{};
        long size = 0;
        while ((size = ::syscall(SYS_getdents64, listing, entries.data(), entries.size())) > 0) {
            for (long at = 0; at < size;) {
                dirent64 entry{};
                std::memcpy(&entry, entries.data() + at,
                            std::min(sizeof entry, entries.size() - static_cast<std::size_t>(at)));
                int fd = 0;
                bool number = entry.d_name[0] != '\0';
                for (const char* c = entry.d_name; *c != '\0' && number; ++c) {
                    number = *c >= '0' && *c <= '9';
                    fd = fd * 10 + (*c - '0');
                }
                if (number && fd >= from && fd != listing) {
                    mark(fd);
                }
                at += entry.d_reclen;
            }
        }
        ::close(listing);
        return size == 0;
    }
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
        return false;
    }
    const rlim_t most = std::min(files.rlim_cur, rlim_t{65536});
    for (int fd = from; static_cast<rlim_t>(fd) < most; ++fd) {
        mark(fd);
    }
    return true;
}

// The three streams, and a launcher's log where there is one, each at its
// descriptor: 0 to 2, and kLog.
bool Run::setStreams(int log) const
{
    const std::array<int, 4> streams = {child.in, forStdout(), forStderr(), log};
    // Each moves out of the way first, so that no dup2 below overwrites one
    // that is still to come.
    std::array<int, 4> moved = {-1, -1, -1, -1};
    for (std::size_t target = 0; target < streams.size(); ++target) {
        if (streams.at(target) >= 0) {
            moved.at(target) = aboveTheStreams(streams.at(target));
            if (moved.at(target) < 0) {
                return false;
            }
        }
    }
    static_assert(kLog == 3, "the log comes right after the streams");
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

bool Run::setSignals() const
{
    const auto listed = [](const std::vector<int>& signals, int signal) {
        return std::find(signals.begin(), signals.end(), signal) != signals.end();
    };
    sigset_t mask;
    if (sigemptyset(&mask) != 0) {
        return false;
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (listed(child.blocked, signal) && sigaddset(&mask, signal) != 0) {
            return false;
        }
        // SIGKILL and SIGSTOP, and the signals the C library keeps for
        // itself, refuse a disposition; they are at their defaults anyway.
        if (signal != SIGKILL && signal != SIGSTOP) {
            static_cast<void>(::signal(signal, listed(child.ignored, signal) ? SIG_IGN : SIG_DFL));
        }
    }
    return ::sigprocmask(SIG_SETMASK, &mask, nullptr) == 0;
}

// Only the soft limits change; the file size never above the hard limit.
bool Run::setLimits() const
{
    const auto setSoft = [](int resource, std::optional<rlim_t> soft, bool lowered) {
        rlimit limit{};
        if (!soft) {
            return true;
        }
        if (::getrlimit(resource, &limit) != 0) {
            return false;
        }
        limit.rlim_cur = lowered ? std::min(*soft, limit.rlim_max) : *soft;
        return ::setrlimit(resource, &limit) == 0;
    };
    return setSoft(RLIMIT_FSIZE, child.fileSize, true) &&
           setSoft(RLIMIT_AS, child.addressSpace, false) &&
           setSoft(RLIMIT_STACK, child.stack, false) &&
           setSoft(RLIMIT_NOFILE, child.descriptors, false);
}

// Once the child has ended: the supervisor lets go, how the streams stand is
// compared with how they stood, and this process lets go of the child's end
// of each sink it reads, so that reading it ends.
void Run::ended()
{
    supervisor.ended();
    const std::array<Snapshot, 3> after = snapshots();
    changed = difference("stdin", before[0], after[0]) + difference("stdout", before[1], after[1]) +
              difference("stderr", before[2], after[2]);
    for (Sink::State* sink : {&out, &err}) {
        if (sink->kind == Kind::Read || sink->kind == Kind::Records) {
            sink->child = Fd();
        }
    }
}

// Reads the sinks until they end, answers the calls the child hands over,
// and waits for the child to exit, within the deadline; kills the child at
// the deadline or once it floods a sink. A failure in this process kills
// the child too, and is thrown once the child has been waited for.
Outcome Run::collect(pid_t pid)
{
    // Readable once the child has exited, so that poll wakes for the exit as
    // for output. Where pidfd_open is missing (ENOSYS) or refused (EPERM, by
    // a seccomp profile), poll wakes every tick instead. It is called through
    // syscall(2): Debian's glibc before 2.36-9+deb12u15 declares pidfd_open
    // without C linkage, and older ones lack it.
    const Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto until = std::chrono::steady_clock::now() + child.deadline;
    int status = 0;
    bool running = true;
    std::optional<Outcome> killedFor;
    const char* failed = nullptr;
    int error = 0;
    while (!killedFor && failed == nullptr && (running || readEnd(out) >= 0 || readEnd(err) >= 0)) {
        killedFor = watch(running ? exited.get() : -1, running && exited.get() < 0, until, failed);
        if (running && !killedFor && failed == nullptr) {
            const pid_t waited = ::waitpid(pid, &status, WNOHANG);
            if (waited < 0 && errno != EINTR) {
                failed = "waitpid";
            }
            running = waited != pid;
            if (!running) {
                ended();
            }
        }
    }
    error = errno;
    if (running) {
        ::kill(pid, SIGKILL);
    }
    while (running) {
        if (::waitpid(pid, &status, 0) == pid) {
            running = false;
            ended();
        } else if (errno != EINTR) {
            failed = "waitpid";
            error = errno;
            break;
        }
    }
    if (failed != nullptr) {
        fail(error, failed);
    }
    return killedFor ? *killedFor : fromWaitStatus(status);
}

// Waits until exited is readable, a sink has bytes or has ended, the child
// hands over a call, or, with tick, a tick has passed; reads the sinks that
// are ready and answers the call. Returns why the child must be killed, if
// it must; the step of this process that failed goes in failed, errno set.
std::optional<Outcome> Run::watch(int exited, bool tick,
                                  std::chrono::steady_clock::time_point until, const char*& failed)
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
    std::array<pollfd, 4> watched = {{{exited, POLLIN, 0},
                                      {readEnd(out), POLLIN, 0},
                                      {readEnd(err), POLLIN, 0},
                                      {supervisor.listener(), POLLIN, 0}}};
    if (::poll(watched.data(), watched.size(), static_cast<int>(wait.count()) + 1) < 0) {
        if (errno != EINTR) {
            failed = "poll";
        }
        return std::nullopt;
    }
    if ((watched[3].revents & POLLIN) != 0) {
        failed = supervisor.answer();
    }
    const std::array<Sink::State*, 2> sinks = {&out, &err};
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (watched.at(i + 1).revents != 0) {
            readSome(*sinks.at(i), child.cap);
        }
        if (sinks.at(i)->flooded) {
            return flooded();
        }
    }
    return std::nullopt;
}

// One read: a record whole, or what a pipe or terminal has ready. Returns
// the bytes read, or nothing at the end of the stream.
std::optional<std::size_t> Run::receive(Sink::State& sink)
{
    ssize_t n = -1;
    if (sink.kind != Kind::Records) {
        do {
            n = ::read(sink.parent.get(), sink.buffer.data(), sink.buffer.size());
        } while (n < 0 && errno == EINTR);
        // 0 is the end; so is EIO, on a terminal master whose slave has closed.
        if (n <= 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(n);
    }
    iovec data{sink.buffer.data(), sink.buffer.size()};
    std::array<char, CMSG_SPACE(sizeof(ucred))> credentials{};
    msghdr record{};
    record.msg_iov = &data;
    record.msg_iovlen = 1;
    record.msg_control = credentials.data();
    record.msg_controllen = credentials.size();
    do {
        // MSG_TRUNC: the size of the whole record, where it is larger than the buffer.
        n = ::recvmsg(sink.parent.get(), &record, MSG_TRUNC);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || (n == 0 && record.msg_controllen == 0)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(n);
}

// Reads what is ready on the sink's end, and stops reading once it has
// ended or once the child has written more than cap. The read buffer is
// larger than the largest record a socket with the default buffer sizes
// takes, so that a record is read whole, and one larger still counts as a
// flood.
void Run::readSome(Sink::State& sink, std::size_t cap)
{
    const std::optional<std::size_t> got = receive(sink);
    if (!got) {
        sink.reading = false;
        return;
    }
    const std::size_t kept = std::min(*got, sink.buffer.size());
    sink.bytes.append(sink.buffer.data(), kept);
    if (sink.kind == Kind::Records) {
        sink.writes.emplace_back(sink.buffer.data(), kept);
    }
    if (sink.bytes.size() > cap || kept < *got) {
        sink.reading = false;
        sink.flooded = true;
    }
}

// Reads back a file once the child has ended.
void Run::finish(Sink::State& sink)
{
    if (sink.kind == Kind::File) {
        checked(static_cast<int>(::lseek(sink.child.get(), sink.readFrom, SEEK_SET)), "lseek");
        sink.bytes = drain(sink.child.get());
    }
}

} // namespace harness
