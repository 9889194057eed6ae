// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The child the harness's own tests run: it does as its arguments say and
// reports what it was started with, so that each test can check one promise
// of the harness.
//   probe [args ARG...]    its argc and arguments, a line each
//   probe env              its environment, a line each
//   probe write-out W...   each W in one write(2) on stdout, an empty one too
//   probe write-err W...   each W in one write(2) on stderr
//   probe exit N           exits with status N
//   probe raise N          raises signal N
//   probe hang             writes its pid on stdout, then waits forever
//   probe flood-out        writes on stdout until a write fails, then exits 1
//   probe flood-err        the same on stderr
//   probe signals N...     for each signal N: "N blocked|unblocked ignored|default"
//   probe limits           the soft RLIMIT_FSIZE and RLIMIT_AS
//   probe fds              its open descriptors, a line each
//   probe cat              copies stdin to stdout
//   probe close N          closes descriptor N twice and says "close N: E,
//                          then F" on stderr, E and F the errno each failed
//                          with, or 0
//   probe say-out TEXT...  writes each TEXT on stdout, finishing a short
//                          write with a write of the rest
//   probe say-err TEXT...  the same on stderr
//   probe getenv NAME...   calls getenv(3) for each NAME
//   probe secure-getenv NAME...
//                          calls secure_getenv(3) for each NAME
//   probe sleep            sleeps for a millisecond
//   probe raw              turns the output processing of the terminal on
//                          stdout off
// Its static initialisation calls getenv(3) too, before main.

#include <dirent.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace {

const char* const kAtStart = std::getenv("PROBE_AT_START"); // NOLINT(concurrency-mt-unsafe)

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

int number(const char* text)
{
    return static_cast<int>(std::strtol(text, nullptr, 10));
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

int printArgs(const std::vector<std::string>& args)
{
    std::string text = std::to_string(args.size()) + "\n";
    for (const std::string& arg : args) {
        text += arg + "\n";
    }
    say(1, text);
    return 0;
}

int printSignals(const std::vector<std::string>& numbers)
{
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    std::string text;
    for (const std::string& n : numbers) {
        const int signal = number(n.c_str());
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
        if (name != "." && name != ".." && number(name.c_str()) != ::dirfd(dir)) {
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
int writeEach(int fd, const std::vector<std::string>& words)
{
    for (const std::string& w : words) {
        if (::write(fd, w.data(), w.size()) != static_cast<ssize_t>(w.size())) {
            return 2;
        }
    }
    return 0;
}

[[noreturn]] int hang()
{
    say(1, std::to_string(::getpid()) + "\n");
    for (;;) {
        ::pause();
    }
}

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    int (*run)(const Args& all, const Args& rest);
};

const Command kCommands[] = {
    {"args", [](const Args& all, const Args&) { return printArgs(all); }},
    {"env", [](const Args&, const Args&) { return printEnvironment(); }},
    {"write-out", [](const Args&, const Args& rest) { return writeEach(1, rest); }},
    {"write-err", [](const Args&, const Args& rest) { return writeEach(2, rest); }},
    {"exit",
     [](const Args&, const Args& rest) { return rest.empty() ? 64 : number(rest[0].c_str()); }},
    {"raise",
     [](const Args&, const Args& rest) {
         return rest.empty() ? 64 : std::raise(number(rest[0].c_str()));
     }},
    {"hang", [](const Args&, const Args&) { return hang(); }},
    {"flood-out", [](const Args&, const Args&) -> int { flood(1); }},
    {"flood-err", [](const Args&, const Args&) -> int { flood(2); }},
    {"signals", [](const Args&, const Args& rest) { return printSignals(rest); }},
    {"limits",
     [](const Args&, const Args&) {
         say(1, "fsize " + limit(RLIMIT_FSIZE) + "\nas " + limit(RLIMIT_AS) + "\n");
         return 0;
     }},
    {"fds", [](const Args&, const Args&) { return printFds(); }},
    {"cat", [](const Args&, const Args&) { return copyStdin(); }},
    {"close",
     [](const Args&, const Args& rest) {
         if (rest.empty()) {
             return 64;
         }
         const int fd = number(rest[0].c_str());
         const int first = ::close(fd) == 0 ? 0 : errno;
         const int second = ::close(fd) == 0 ? 0 : errno;
         say(2, "close " + rest[0] + ": " + std::to_string(first) + ", then " +
                    std::to_string(second) + "\n");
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
    {"getenv",
     [](const Args&, const Args& rest) {
         for (const std::string& name : rest) {
             const char* value = std::getenv(name.c_str()); // NOLINT(concurrency-mt-unsafe)
             static_cast<void>(value);
         }
         return 0;
     }},
    {"secure-getenv",
     [](const Args&, const Args& rest) {
         for (const std::string& name : rest) {
             const char* value = ::secure_getenv(name.c_str());
             static_cast<void>(value);
         }
         return 0;
     }},
    {"sleep",
     [](const Args&, const Args&) {
         const timespec millisecond{0, 1000000};
         return ::nanosleep(&millisecond, nullptr) == 0 ? 0 : 3;
     }},
    {"raw",
     [](const Args&, const Args&) {
         termios settings{};
         if (::tcgetattr(1, &settings) != 0) {
             return 3;
         }
         settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
         return ::tcsetattr(1, TCSANOW, &settings) == 0 ? 0 : 3;
     }},
};

} // namespace

int main(int argc, char** argv)
{
    static_cast<void>(kAtStart);
    const Args all(argv, argv + argc);
    const std::string command = all.size() > 1 ? all[1] : "args";
    const Args rest(all.begin() + (all.size() > 1 ? 2 : 0), all.end());
    for (const Command& known : kCommands) {
        if (command == known.name) {
            return known.run(all, rest);
        }
    }
    say(2, "probe: unknown command: " + command + "\n");
    return 64;
}
