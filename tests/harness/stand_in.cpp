// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The program the harness's own tests run in place of the program under
// test: it does as its arguments say and reports what it was started with,
// so that each test can check one promise of the harness.
//   stand_in [args ARG...]   its argc and arguments, a line each
//   stand_in env             its environment, a line each
//   stand_in write-out W...  each W in one write(2) on stdout, an empty one too
//   stand_in write-err W...  each W in one write(2) on stderr
//   stand_in exit N          exits with status N
//   stand_in raise N         raises signal N
//   stand_in hang            writes its pid on stdout, then waits forever
//   stand_in flood-out       writes on stdout until a write fails, then exits 1
//   stand_in flood-err       the same on stderr
//   stand_in signals N...    for each signal N: "N blocked|unblocked ignored|default"
//   stand_in limits          the soft RLIMIT_FSIZE, RLIMIT_AS and RLIMIT_STACK
//   stand_in fds             its open descriptors, a line each
//   stand_in cat             copies stdin to stdout
//   stand_in close N         closes descriptor N twice and says "close N: E,
//                            then F" on stderr, E and F the errno each failed
//                            with, or 0
//   stand_in say-out TEXT... writes each TEXT on stdout, finishing a short
//                            write with a write of the rest
//   stand_in say-err TEXT... the same on stderr
//   stand_in set-flag FD append|nonblock|async|direct|noatime
//                            sets that file status flag on FD
//   stand_in tty FD iflag|oflag|cflag|lflag|cc|ospeed|ispeed
//                            changes one setting of the terminal on FD
//   stand_in open PATH       opens PATH for reading
//   stand_in rename FROM TO  renames FROM to TO
//   stand_in socket          makes a socket
//   stand_in fstat FD        looks at FD's file
//   stand_in touch NAME      makes the empty file NAME
//   stand_in pid             its process ID
//   stand_in every-call MARK makes every call from 0 to 1023 of x86_64's, each
//                            with its sixth argument MARK and the others 0
//   stand_in i386 NR         makes call NR of i386's, by int 0x80
//   stand_in x32 NR          makes call NR of x32's
//   stand_in record SIZE     sends a record of SIZE bytes on its stdout, a
//                            socket whose send buffer it raises for it
//   stand_in append PATH     appends a byte to the file PATH
//   stand_in spawn           starts a child that asks for its parent and
//                            exits, and waits for it
//   stand_in exec ARG...     executes the stand-in again with ARGs, by the
//                            path it was started by
//   stand_in syscall NR ARG... [-- NR ARG...]...
//                            makes each system call NR in turn, each ARG a
//                            number, or with s: before it, the rest of it as
//                            a string; says "syscall NR: R, errno E" on
//                            stderr for each
//   stand_in strerror        sets the locale from the environment, and writes
//                            strerror(ENOSPC) and a line feed on stdout
// Where STAND_IN is set in its environment, it does as that says instead,
// and never looks at the arguments or environment its main is given:
//   STAND_IN=exit-0          exits with status 0
//   STAND_IN=read-argv       reads its main's argv[0]
//   STAND_IN=read-envp       reads its main's envp[0]

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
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
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

void say(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            std::_Exit(2);
        }
        done += static_cast<std::size_t>(n);
    }
}

int number(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string limit(int resource)
{
    rlimit value{};
    ::getrlimit(resource, &value);
    return value.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(value.rlim_cur);
}

[[noreturn]] void flood(int fd)
{
    const std::string chunk(65536, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    std::_Exit(1);
}

using Args = std::vector<std::string>;

int printArgs(const Args& args)
{
    std::string text = std::to_string(args.size()) + "\n";
    for (const std::string& arg : args) {
        text += arg + "\n";
    }
    say(1, text);
    return 0;
}

int printSignals(const Args& numbers)
{
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    std::string text;
    for (const std::string& n : numbers) {
        const int signal = number(n);
        struct sigaction action = {};
        sigaction(signal, nullptr, &action);
        text += n + (sigismember(&mask, signal) == 1 ? " blocked" : " unblocked") +
                (action.sa_handler == SIG_IGN ? " ignored\n" : " default\n");
    }
    say(1, text);
    return 0;
}

int printFds()
{
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return 3;
    }
    std::string text;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && number(name) != ::dirfd(dir)) {
            text += name + "\n";
        }
    }
    ::closedir(dir);
    say(1, text);
    return 0;
}

int copyStdin()
{
    std::string buffer(4096, '\0');
    ssize_t n = 0;
    while ((n = ::read(0, buffer.data(), buffer.size())) > 0) {
        say(1, buffer.substr(0, static_cast<std::size_t>(n)));
    }
    return n == 0 ? 0 : 1;
}

int printEnvironment()
{
    std::string text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        text += std::string(*entry) + "\n";
    }
    say(1, text);
    return 0;
}

// Each W in one write(2), an empty one too.
int writeEach(int fd, const Args& words)
{
    for (const std::string& w : words) {
        if (::write(fd, w.data(), w.size()) != static_cast<ssize_t>(w.size())) {
            return 2;
        }
    }
    return 0;
}

// Linux 6.11 and 6.16 let these two past every seccomp filter: they work
// only from the kernel's own probes, and uretprobe raises SIGILL elsewhere.
constexpr long kUretprobe = 335;
constexpr long kUprobe = 336;

// Makes every call of x86_64's from 0 to 1023 with mark as its sixth
// argument, but uretprobe and uprobe (335 and 336): a supervisor that
// refuses the calls so marked makes none of them.
int everyCall(const Args& rest)
{
    if (rest.size() != 1) {
        return 64;
    }
    const long mark = std::strtol(rest[0].c_str(), nullptr, 10);
    for (long call = 0; call < 1024; ++call) {
        if (call != kUretprobe && call != kUprobe) {
            ::syscall(call, 0, 0, 0, 0, 0, mark);
        }
    }
    return 0;
}

// Executes the stand-in again by the path it was started by, with the
// arguments of all but "exec".
int execAgain(const Args& all)
{
    std::vector<std::string> words = {all.front()};
    words.insert(words.end(), all.begin() + 2, all.end());
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    std::array<char, 4096> path{};
    if (::readlink("/proc/self/exe", path.data(), path.size() - 1) < 0) {
        return 3;
    }
    ::execv(path.data(), pointers.data());
    return 3;
}

// Call number of i386's, by int 0x80, or of x32's, by syscall with the x32
// bit set, with no arguments.
int otherAbi(const Args& rest, bool i386)
{
    if (rest.size() != 1) {
        return 64;
    }
    long result = std::strtol(rest[0].c_str(), nullptr, 10);
    if (i386) {
        // NOLINTNEXTLINE(hicpp-no-assembler): the call can be made no other way
        asm volatile("int $0x80" : "+a"(result) : : "memory");
    } else {
        constexpr long x32 = 0x40000000;
        result = ::syscall(result | x32);
    }
    return result == -ENOSYS || result == -1 ? 0 : 3;
}

// One record of size bytes on a stdout that is a socket.
int sendRecord(const Args& rest)
{
    if (rest.size() != 1) {
        return 64;
    }
    const std::string record(static_cast<std::size_t>(number(rest[0])), 'r');
    const int room = static_cast<int>(record.size()) + 4096;
    ::setsockopt(1, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    return ::send(1, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size()) ? 0
                                                                                             : 3;
}

// The system calls that the arguments name, made in turn.
int makeCalls(const Args& rest)
{
    for (auto from = rest.begin(); from != rest.end();) {
        const auto to = std::find(from, rest.end(), std::string("--"));
        if (from == to || to - from > 7) {
            return 64;
        }
        std::array<long, 6> arguments{};
        for (auto argument = from + 1; argument != to; ++argument) {
            // A string argument is passed as the address of its characters.
            arguments.at(static_cast<std::size_t>(argument - from - 1)) =
                argument->rfind("s:", 0) == 0
                    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
                    ? reinterpret_cast<long>(argument->c_str() + 2)
                    : std::strtol(argument->c_str(), nullptr, 10);
        }
        const long result = ::syscall(number(*from), arguments[0], arguments[1], arguments[2],
                                      arguments[3], arguments[4], arguments[5]);
        say(2, "syscall " + *from + ": " + std::to_string(result) + ", errno " +
                   std::to_string(result < 0 ? errno : 0) + "\n");
        from = to == rest.end() ? to : to + 1;
    }
    return 0;
}

int setFlag(const Args& rest)
{
    if (rest.size() != 2) {
        return 64;
    }
    const int fd = number(rest[0]);
    const std::string& name = rest[1];
    const int flag = name == "append"     ? O_APPEND
                     : name == "nonblock" ? O_NONBLOCK
                     : name == "async"    ? O_ASYNC
                     : name == "direct"   ? O_DIRECT
                     : name == "noatime"  ? O_NOATIME
                                          : 0;
    if (flag == 0) {
        return 64;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | flag) == 0 ? 0 : 3;
}

// Each setting a new terminal has that this changes.
int changeTerminal(const Args& rest)
{
    if (rest.size() != 2) {
        return 64;
    }
    const int fd = number(rest[0]);
    const std::string& field = rest[1];
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return 3;
    }
    if (field == "iflag") {
        settings.c_iflag ^= ICRNL;
    } else if (field == "oflag") {
        settings.c_oflag ^= OPOST;
    } else if (field == "cflag") {
        settings.c_cflag ^= CSTOPB;
    } else if (field == "lflag") {
        settings.c_lflag ^= ECHO;
    } else if (field == "cc") {
        settings.c_cc[VINTR] ^= 1;
    } else if (field == "ospeed") {
        ::cfsetospeed(&settings, ::cfgetospeed(&settings) == B9600 ? B19200 : B9600);
    } else if (field == "ispeed") {
        ::cfsetispeed(&settings, ::cfgetispeed(&settings) == B9600 ? B19200 : B9600);
    } else {
        return 64;
    }
    return ::tcsetattr(fd, TCSANOW, &settings) == 0 ? 0 : 3;
}

[[noreturn]] int hang()
{
    say(1, std::to_string(::getpid()) + "\n");
    for (;;) {
        ::pause();
    }
}

struct Command {
    const char* name;
    int (*run)(const Args& all, const Args& rest);
};

const Command kCommands[] = {
    {"args", [](const Args& all, const Args&) { return printArgs(all); }},
    {"env", [](const Args&, const Args&) { return printEnvironment(); }},
    {"write-out", [](const Args&, const Args& rest) { return writeEach(1, rest); }},
    {"write-err", [](const Args&, const Args& rest) { return writeEach(2, rest); }},
    {"exit", [](const Args&, const Args& rest) { return rest.empty() ? 64 : number(rest[0]); }},
    {"raise",
     [](const Args&, const Args& rest) { return rest.empty() ? 64 : std::raise(number(rest[0])); }},
    {"hang", [](const Args&, const Args&) { return hang(); }},
    {"flood-out", [](const Args&, const Args&) -> int { flood(1); }},
    {"flood-err", [](const Args&, const Args&) -> int { flood(2); }},
    {"signals", [](const Args&, const Args& rest) { return printSignals(rest); }},
    {"limits",
     [](const Args&, const Args&) {
         say(1, "fsize " + limit(RLIMIT_FSIZE) + "\nas " + limit(RLIMIT_AS) + "\nstack " +
                    limit(RLIMIT_STACK) + "\n");
         return 0;
     }},
    {"fds", [](const Args&, const Args&) { return printFds(); }},
    {"cat", [](const Args&, const Args&) { return copyStdin(); }},
    {"close",
     [](const Args&, const Args& rest) {
         if (rest.empty()) {
             return 64;
         }
         const int fd = number(rest[0]);
         const int first = ::close(fd) == 0 ? 0 : errno;
         const int second = ::close(fd) == 0 ? 0 : errno;
         say(2, "close " + rest[0] + ": " + std::to_string(first) + ", then " +
                    std::to_string(second) + "\n");
         return 0;
     }},
    {"every-call", [](const Args&, const Args& rest) { return everyCall(rest); }},
    {"i386", [](const Args&, const Args& rest) { return otherAbi(rest, true); }},
    {"x32", [](const Args&, const Args& rest) { return otherAbi(rest, false); }},
    {"record", [](const Args&, const Args& rest) { return sendRecord(rest); }},
    {"exec", [](const Args& all, const Args&) { return execAgain(all); }},
    {"spawn",
     [](const Args&, const Args&) {
         const pid_t child = ::fork();
         if (child == 0) {
             ::syscall(SYS_getppid);
             ::_exit(0);
         }
         int status = 0;
         return child > 0 && ::waitpid(child, &status, 0) == child && status == 0 ? 0 : 3;
     }},
    {"append",
     [](const Args&, const Args& rest) {
         if (rest.size() != 1) {
             return 64;
         }
         const int fd = ::open(rest[0].c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
         return fd >= 0 && ::write(fd, "x", 1) == 1 && ::close(fd) == 0 ? 0 : 3;
     }},
    {"syscall", [](const Args&, const Args& rest) { return makeCalls(rest); }},
    {"strerror",
     [](const Args&, const Args&) {
         // NOLINTNEXTLINE(concurrency-mt-unsafe): one thread
         if (std::setlocale(LC_ALL, "") == nullptr) {
             say(2, "stand_in: the environment's locale cannot be set\n");
             return 1;
         }
         say(1, std::string(std::strerror(ENOSPC)) + "\n"); // NOLINT(concurrency-mt-unsafe)
         return 0;
     }},
    {"say-out",
     [](const Args&, const Args& rest) {
         for (const std::string& text : rest) {
             say(1, text);
         }
         return 0;
     }},
    {"say-err",
     [](const Args&, const Args& rest) {
         for (const std::string& text : rest) {
             say(2, text);
         }
         return 0;
     }},
    {"set-flag", [](const Args&, const Args& rest) { return setFlag(rest); }},
    {"tty", [](const Args&, const Args& rest) { return changeTerminal(rest); }},
    {"open",
     [](const Args&, const Args& rest) {
         return rest.size() == 1 && ::open(rest[0].c_str(), O_RDONLY) >= 0 ? 0 : 3;
     }},
    {"rename",
     [](const Args&, const Args& rest) {
         return rest.size() == 2 && std::rename(rest[0].c_str(), rest[1].c_str()) == 0 ? 0 : 3;
     }},
    {"socket",
     [](const Args&, const Args&) { return ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0 ? 0 : 3; }},
    {"fstat",
     [](const Args&, const Args& rest) {
         struct stat status {};
         return rest.size() == 1 && ::fstat(number(rest[0]), &status) == 0 ? 0 : 3;
     }},
    {"pid",
     [](const Args&, const Args&) {
         say(1, std::to_string(::getpid()) + "\n");
         return 0;
     }},
    {"touch",
     [](const Args&, const Args& rest) {
         return rest.size() == 1 && ::open(rest[0].c_str(), O_WRONLY | O_CREAT, 0600) >= 0 ? 0 : 3;
     }},
};

// As STAND_IN says, or nothing where it names no such thing.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): main's own
int asTheEnvironmentSays(const std::string& what, char** argv, char** envp)
{
    if (what == "exit-0") {
        return 0;
    }
    // volatile: the read must happen, though nothing uses what it reads.
    const volatile char* first = nullptr;
    if (what == "read-argv") {
        first = argv[0];
    } else if (what == "read-envp") {
        first = envp[0];
    } else {
        return 64;
    }
    return first == nullptr ? 1 : 0;
}

} // namespace

int main(int argc, char** argv, char** envp)
{
    if (const char* what = std::getenv("STAND_IN");
        what != nullptr) { // NOLINT(concurrency-mt-unsafe)
        return asTheEnvironmentSays(what, argv, envp);
    }
    const Args all(argv, argv + argc);
    const std::string command = all.size() > 1 ? all[1] : "args";
    const Args rest(all.begin() + (all.size() > 1 ? 2 : 0), all.end());
    for (const Command& known : kCommands) {
        if (command == known.name) {
            return known.run(all, rest);
        }
    }
    say(2, "stand_in: unknown command: " + command + "\n");
    return 64;
}
