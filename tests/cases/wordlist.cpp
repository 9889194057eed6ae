// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "wordlist.h"

#include "binary.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace cases {

using harness::endedAs;
using harness::exitedWith;
using testing::AllOf;

namespace {

// Splits WORDLIST_TEST_LAUNCHER at whitespace on the first call and keeps the words for the life
// of the process. Quotes mean nothing here: "valgrind -q" gives two words, and a path with a space
// in it would give two as well. Unset or blank gives no words, which wordlist() and launched()
// both take as no launcher.
const std::vector<std::string>& launcherWords()
{
    static const std::vector<std::string> command = [] {
        std::vector<std::string> words;
        const char* given = std::getenv("WORDLIST_TEST_LAUNCHER"); // NOLINT(concurrency-mt-unsafe)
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
            // A locale can be installed without the C library's message catalogue, so that
            // newlocale succeeds and the text stays the same: only a differing text counts. The
            // text is copied into a string and compared before freelocale, after which the pointer
            // from strerror_l may no longer be used.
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

// Like the other functions behind the prerequisites, gives the reason the need is not met, or ""
// where it is. The paths are compared as text, so another spelling of the same file counts as
// another program.
std::string notBuiltHere()
{
    if (programUnderTest() == WORDLIST_BUILT_PATH) {
        return "";
    }
    return "the failing allocator is linked with main.cpp as built here, which is not the "
           "program under test, WORDLIST_TEST_BINARY=" +
           programUnderTest();
}

std::string linkedStatically()
{
    return harness::hasInterpreter(programUnderTest())
               ? ""
               : "the program under test, " + programUnderTest() +
                     ", is linked statically: it imports nothing, and starts main and calls "
                     "getenv itself, which no library loaded before it can stand in for";
}

std::string launched()
{
    if (launcherWords().empty()) {
        return "";
    }
    // getenv gives no null here while the environment stays as it was: there are launcher words
    // only if the variable was set.
    return std::string("each run goes under the launcher WORDLIST_TEST_LAUNCHER=") +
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
// kLimit is 65536 + 10 = 65546 bytes; a hard limit of exactly that is enough.
const harness::Prerequisite kFileSizeLimit{"file-size-limit", [] {
                                               return harness::hardLimit(RLIMIT_FSIZE) < kLimit
                                                          ? "the hard file-size limit is below " +
                                                                std::to_string(kLimit) + " bytes"
                                                          : std::string();
                                           }};
const harness::Prerequisite kDynamicProgram{"dynamic-program", linkedStatically};
const harness::Prerequisite kNoLauncher{"no-launcher", launched};
const harness::Prerequisite kTranslatingLocale{"translating-locale", noTranslatingLocale};

// The reason is in the test process's own locale, not the child's, so a child run in a translating
// locale is still held to the untranslated text.
std::string writeError(int error)
{
    return std::string("wordlist: write error: ") + std::strerror(error) + "\n";
}

const std::string& programUnderTest()
{
    static const std::string path = [] {
        const char* given = std::getenv("WORDLIST_TEST_BINARY"); // NOLINT(concurrency-mt-unsafe)
        // A variable that is set but empty counts as unset.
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
    if (!child.launcher.empty()) {
        child.deadline = kLaunchedDeadline;
    }
    return child;
}

harness::Child failingNew(unsigned failAt)
{
    harness::Child child = wordlist();
    child.program = WORDLIST_FAILING_NEW_PATH;
    child.env.push_back("WORDLIST_FAIL_NEW=" + std::to_string(failAt));
    return child;
}

// Takes child by value and returns the changed copy, so that it wraps any run, as in
// guarded(wordlist()). The log must be on for Result::log to hold what main_guard shows.
harness::Child guarded(harness::Child child)
{
    child.env.emplace_back("LD_PRELOAD=" WORDLIST_MAIN_GUARD_PATH);
    child.log = true;
    return child;
}

// LC_ALL outranks the other two. Needs kTranslatingLocale: without such a locale, all three would
// be set to nothing.
harness::Child inTranslatingLocale(harness::Child child)
{
    for (const char* variable : {"LANG=", "LC_ALL=", "LC_MESSAGES="}) {
        child.env.push_back(variable + translating());
    }
    return child;
}

namespace {

harness::Child onDevice(const char* path)
{
    harness::Child child = wordlist();
    // Static, because the sink is given a bare descriptor number: a local Fd would close it on
    // return, before the child runs.
    static const harness::Fd full = harness::openPath("/dev/full", O_WRONLY);
    static const harness::Fd null = harness::openPath("/dev/null", O_WRONLY);
    child.out = harness::Sink::given(std::string(path) == "/dev/full" ? full.get() : null.get());
    return child;
}

} // namespace

// Built on the first call, so that it can serve while other files' globals are still being
// initialized; of kBuiltProgram it takes only the address. Each call of a row's run sets up a new
// Child.
const std::vector<Path>& paths()
{
    static const std::vector<Path> all = {
        {"LineWritten", wordlist, {}, harness::exitedWith(0)},
        {"WriteError", [] { return onDevice("/dev/full"); }, {}, harness::exitedWith(1)},
        {"CloseFails",
         [] {
             harness::Child child = onDevice("/dev/null");
             // /dev/null takes the line, so the failed close is the one error left to report.
             child.failingClose = harness::Child::FailingClose{STDOUT_FILENO, EDQUOT};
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
             // Both ends stay open across runs: with the read end closed, a write would fail for
             // want of a reader and not for want of room. Nothing reads the pipe, so one filling
             // lasts.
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
             // The full stdout gives the run an error to report, and the closed stderr leaves only
             // the status to show it.
             harness::Child child = onDevice("/dev/full");
             child.err = harness::Sink::closed();
             return child;
         },
         {},
         harness::exitedWith(1)},
    };
    return all;
}

// arrives is all that the sink ends up holding, not just what the run wrote: a file appended to
// also has its earlier entry in front of the line.
testing::Matcher<const harness::Result&> printsTheLine(std::string_view arrives)
{
    return AllOf(endedAs(exitedWith(0)), harness::wroteOnStdout(std::string(arrives)),
                 harness::wroteOnStderr(""), harness::leftTheStreamsAsTheyWere());
}

// ElementsAre with one element fails a message that arrives in two writes, even where the bytes
// joined are right. What reached stdout is not checked here; a case that cares adds its own
// matcher.
testing::Matcher<const harness::Result&> reports(std::string_view message)
{
    return AllOf(endedAs(exitedWith(1)),
                 harness::stderrWrites(testing::ElementsAre(std::string(message))),
                 harness::leftTheStreamsAsTheyWere());
}

} // namespace cases
