// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "wordlist.h"

#include "binary.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <clocale>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace cases {

using harness::endedAs;
using harness::exitedWith;
using testing::AllOf;

namespace {

// Builds the runs that the tests start and the matchers they judge them by. wordlist() makes the
// plain run from two environment variables and build-time paths; other functions take such a run
// and change its program, environment or streams, so they can be nested. The prerequisites wrap
// functions that return "" when a test can go ahead and otherwise the reason it cannot. Values
// taken from the environment or the installed locales are worked out on first use and kept in
// function-local statics, so a later change of the environment goes unnoticed. Traced runs are
// judged by replaying their calls in order through a small state machine.
const std::vector<std::string>& launcherWords()
{
    static const std::vector<std::string> command = [] {
        std::vector<std::string> words;
        const char* given = std::getenv("WORDLIST_TEST_LAUNCHER"); // NOLINT(concurrency-mt-unsafe)
        // Words are split at white space alone and quotes mean nothing: "valgrind -q" gives two
        // words, and a path with a space in it would be cut. Unset, empty or blank all give no
        // words, which means no launcher.
        std::istringstream line(given != nullptr ? given : "");
        for (std::string word; line >> word;) {
            words.push_back(word);
        }
        return words;
    }();
    return command;
}

// The first of these that translates the C library's messages, or "".
const std::string& translating()
{
    static const std::string found = [] {
        for (const char* name : {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8"}) {
            const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
            if (locale == nullptr) {
                continue;
            }
            // A locale can be installed without its message catalogue, and newlocale succeeds all
            // the same, so the texts themselves are compared. If French is installed but
            // untranslated, the loop goes on to German.
            const bool translates =
                std::string(::strerror_l(ENOSPC, locale)) != std::strerror(ENOSPC);
            ::freelocale(locale);
            if (translates) {
                return std::string(name);
            }
        }
        return std::string();
    }();
    return found;
}

// The paths are compared as text, so another spelling of the built path counts as a different
// program.
std::string notBuiltHere()
{
    if (programUnderTest() == WORDLIST_BUILT_PATH) {
        return "";
    }
    return "main.cpp as built here, which the failing allocator and the object's checks take, "
           "is not the program under test, WORDLIST_TEST_BINARY=" +
           programUnderTest();
}

std::string linkedStatically()
{
    return harness::hasInterpreter(programUnderTest())
               ? ""
               : "the program under test, " + programUnderTest() +
                     ", is linked statically, by design of its build: it imports nothing, and no "
                     "library can be loaded into it to stand between its start-up and its main";
}

std::string launched()
{
    if (launcherWords().empty()) {
        return "";
    }
    // The variable is surely set here: launcherWords() has words only where getenv found some.
    return std::string("by design of this build, each run goes under the launcher "
                       "WORDLIST_TEST_LAUNCHER=") +
           std::getenv("WORDLIST_TEST_LAUNCHER"); // NOLINT(concurrency-mt-unsafe)
}

std::string noTranslatingLocale()
{
    return translating().empty() ? "no installed locale translates the C library's messages "
                                   "(Debian: locales and libc-l10n, then .ci/run locale)"
                                 : "";
}

} // namespace

const harness::Prerequisite kBuiltProgram{"built-program", notBuiltHere};
const harness::Prerequisite kFileSizeLimit{"file-size-limit", [] {
                                               return harness::hardLimit(RLIMIT_FSIZE) < kLimit
                                                          ? "the hard file-size limit is below " +
                                                                std::to_string(kLimit) + " bytes"
                                                          : std::string();
                                           }};
const harness::Prerequisite kDynamicProgram{"dynamic-program", linkedStatically};
// The built path passes without a look at the file, since guarded() swaps it for the dynamic
// build; a program given from outside is run as it is and must have an interpreter for LD_PRELOAD
// to work.
const harness::Prerequisite kGuardable{
    "guardable-program",
    [] { return programUnderTest() == WORDLIST_BUILT_PATH ? std::string() : linkedStatically(); }};
const harness::Prerequisite kNoLauncher{"no-launcher", launched};
const harness::Prerequisite kTranslatingLocale{"translating-locale", noTranslatingLocale};

// The text comes from strerror in the test's own process, so it matches a run whose messages are
// in the same language. In the C locale with glibc, ENOSPC gives "wordlist: write error: No space
// left on device" and a line feed.
std::string writeError(int error)
{
    return std::string("wordlist: write error: ") + std::strerror(error) + "\n";
}

const std::string& programUnderTest()
{
    static const std::string path = [] {
        const char* given = std::getenv("WORDLIST_TEST_BINARY"); // NOLINT(concurrency-mt-unsafe)
        // Set but empty counts as unset.
        return std::string(given != nullptr && *given != '\0' ? given : WORDLIST_BUILT_PATH);
    }();
    return path;
}

harness::Child wordlist()
{
    // valgrind takes about a second a run.
    constexpr std::chrono::seconds kLaunchedDeadline{60};
    harness::Child child;
    child.program = programUnderTest();
    child.argv = {"wordlist"};
    child.env = harness::sanitizerSettings();
    child.launcher = launcherWords();
    // The longer deadline applies only under a launcher; otherwise the Child keeps its default.
    if (!child.launcher.empty()) {
        child.deadline = kLaunchedDeadline;
    }
    child.reference = WORDLIST_REFERENCE_PATH;
    return child;
}

harness::Child traced(harness::Child child)
{
    child.traced = true;
    return child;
}

// A launcher and AddressSanitizer make system calls of their own, which would be mixed with the
// program's in a trace.
harness::Needs ownCalls()
{
    return {&kNoLauncher, &harness::kNoAddressSanitizer};
}

// The program is replaced whatever WORDLIST_TEST_BINARY says, so a test using this needs
// kBuiltProgram to be about the program under test. The rest, launcher included, stays as
// wordlist() set it.
harness::Child failingNew(unsigned failAt)
{
    harness::Child child = wordlist();
    child.program = WORDLIST_FAILING_NEW_PATH;
    child.env.push_back("WORDLIST_FAIL_NEW=" + std::to_string(failAt));
    return child;
}

harness::Child guarded(harness::Child child)
{
    // The swap looks at the program already chosen, so this wraps the finished run, as in
    // guarded(failingNew(1)); a program set afterwards would miss it.
    if (child.program == WORDLIST_BUILT_PATH) {
        child.program = WORDLIST_DYNAMIC_PATH;
    } else if (child.program == WORDLIST_FAILING_NEW_PATH) {
        child.program = WORDLIST_FAILING_NEW_DYNAMIC_PATH;
    }
    child.env.emplace_back("LD_PRELOAD=" WORDLIST_MAIN_GUARD_PATH);
    child.log = true;
    return child;
}

harness::Child inTranslatingLocale(harness::Child child)
{
    // Requires kTranslatingLocale: with no such locale, translating() is "" and the variables are
    // set to nothing.
    for (const char* variable : {"LANG=", "LC_ALL=", "LC_MESSAGES="}) {
        child.env.push_back(variable + translating());
    }
    return child;
}

namespace {

harness::Child onDevice(const char* path)
{
    harness::Child child = wordlist();
    // Static, so that the descriptors are still open when the returned run is started. Both
    // devices are opened on the first call, and a path other than "/dev/full" gets /dev/null.
    static const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    static const harness::Fd null = harness::openPath("/dev/null", O_WRONLY);
    child.out = harness::Sink::given(std::string(path) == "/dev/full" ? full.get() : null.get());
    return child;
}

} // namespace

const std::vector<Path>& paths()
{
    static const std::vector<Path> all = {
        {"LineWritten", wordlist, {}, harness::exitedWith(0)},
        {"WriteError", [] { return onDevice("/dev/full"); }, {}, harness::exitedWith(1)},
        {"CloseFails",
         [] {
             harness::Child child = onDevice("/dev/null");
             // /dev/null takes the line, so the close is the step that fails, and the status must
             // still be 1.
             child.answers = {harness::failingClose(STDOUT_FILENO, EDQUOT)};
             return child;
         },
         {},
         harness::exitedWith(1)},
        {"OutOfMemory", [] { return failingNew(1); }, {&kBuiltProgram}, harness::exitedWith(1)},
        {"StdinClosed",
         [] {
             harness::Child child = wordlist();
             child.in = -1;
             return child;
         },
         {},
         harness::exitedWith(0)},
        {"StdoutClosed",
         [] {
             harness::Child child = wordlist();
             child.out = harness::Sink::closed();
             return child;
         },
         {},
         harness::exitedWith(1)},
        {"StderrAFullPipe",
         [] {
             // Filled once and shared by later calls; static, so that the pipe outlives this
             // function and stays full for the run.
             static const harness::Channel pipe = [] {
                 harness::Channel made = harness::makePipe();
                 harness::fill(made.writeEnd.get());
                 return made;
             }();
             harness::Child child = onDevice("/dev/full");
             child.err = harness::Sink::given(pipe.writeEnd.get());
             return child;
         },
         {},
         harness::exitedWith(1)},
        {"StderrClosed",
         [] {
             harness::Child child = onDevice("/dev/full");
             child.err = harness::Sink::closed();
             return child;
         },
         {},
         harness::exitedWith(1)},
    };
    return all;
}

// The text is copied into the matcher, which then does not depend on the caller's view.
testing::Matcher<const harness::Result&> printsTheLine(std::string_view arrives)
{
    return AllOf(endedAs(exitedWith(0)), harness::wroteOnStdout(std::string(arrives)),
                 harness::wroteOnStderr(""), harness::leftTheStreamsAsTheyWere());
}

namespace {

// TCGETS2, which the isatty of glibc 2.43, Debian unstable's, asks for, and
// whose header cannot be included beside <termios.h>.
constexpr std::uint64_t kTcgets2 = 0x802c542a;

// Which calls the design needs, as a run goes: stdout's close is needed once
// the line has been written, and once, and after it no call on stdout is.
// Before the line, the descriptor of a closed stdout may be another file's,
// as the dynamic loader opens it.
class Design {
public:
    // Whether the design needs call, which comes next.
    bool needs(const harness::Call& call)
    {
        if (!call.native) {
            return false;
        }
        const std::array<std::uint64_t, 6>& a = call.args;
        const bool onStdout = a[0] == STDOUT_FILENO && !closed_;
        switch (call.number) {
        case SYS_write:
            // Noted from the call alone, whether or not the write succeeded.
            wrote_ = wrote_ || onStdout;
            return onStdout || a[0] == STDERR_FILENO;
        case SYS_close:
            closed_ = onStdout && wrote_;
            return closed_;
        case SYS_fstat:
            return onStdout;
        case SYS_newfstatat:
            // An empty path with AT_EMPTY_PATH asks about the descriptor itself, as fstat does; a
            // lookup by name does not match.
            return onStdout && call.text.empty() && a[3] == AT_EMPTY_PATH;
        case SYS_ioctl:
            return onStdout && (a[1] == TCGETS || a[1] == kTcgets2);
        case SYS_brk:
        case SYS_munmap:
        case SYS_exit_group:
            return true;
        case SYS_mmap:
            // Fresh private memory at an address of the kernel's choosing, readable and writable.
            // The descriptor of -1 is compared as 64 bits, as the arguments are held; mapping a
            // file or executable pages does not match.
            return a[0] == 0 && a[2] == (PROT_READ | PROT_WRITE) &&
                   a[3] == (MAP_PRIVATE | MAP_ANONYMOUS) &&
                   a[4] == static_cast<std::uint64_t>(-1) && a[5] == 0;
        default:
            return false;
        }
    }
    [[nodiscard]] bool closed() const { return closed_; }

private:
    bool wrote_ = false;
    bool closed_ = false;
};

} // namespace

// Gives the program's calls that are neither needed by the design nor matched by one of the
// reference's, in the order they were made. Only numbers are matched, not arguments: if the
// reference made three such calls of a number and the program four, the fourth is listed.
std::vector<std::string> unneededCalls(const harness::Result& result)
{
    // The reference's calls by number, but for those the design needs: the
    // loader's and start-up's, which the program makes too.
    std::map<long, unsigned> made;
    // Each run has its own Design, because what is needed depends on that run's earlier calls.
    Design reference;
    for (const harness::Call& call : result.referenceCalls) {
        if (!reference.needs(call) && call.native) {
            ++made[call.number];
        }
    }
    std::vector<std::string> unneeded;
    Design program;
    for (const harness::Call& call : result.calls) {
        // Read before needs(), which may change it.
        const bool closed = program.closed();
        if (program.needs(call)) {
            continue;
        }
        // Each match uses up one of the reference's calls. A number the reference never made
        // starts at 0 and so is listed, as is a call that is not native.
        if (call.native && made[call.number] > 0) {
            --made[call.number];
            continue;
        }
        std::ostringstream said;
        said << call << (closed ? ", once stdout was closed" : "");
        unneeded.push_back(said.str());
    }
    return unneeded;
}

testing::Matcher<const harness::Result&> asksOnlyForWhatItNeeds()
{
    // The calls that the design does not need and the reference did not make;
    // GoogleMock before 1.11 (Debian 11) takes no description.
    return testing::ResultOf(unneededCalls, testing::IsEmpty());
}

// The message must arrive as a single write: the same bytes in two writes fail. Stdout's content
// is not checked here, so a test that cares adds wroteOnStdout.
testing::Matcher<const harness::Result&> reports(std::string_view message)
{
    return AllOf(endedAs(exitedWith(1)),
                 harness::stderrWrites(testing::ElementsAre(std::string(message))),
                 harness::leftTheStreamsAsTheyWere());
}

} // namespace cases
