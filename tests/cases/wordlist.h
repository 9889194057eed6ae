// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What every case file shares: the program under test, its build with the
// failing allocator, what they need, the bytes the program should write, and
// matchers on a run.

#ifndef WORDLIST_TESTS_CASES_WORDLIST_H
#define WORDLIST_TESTS_CASES_WORDLIST_H

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace cases {

// The line and its line feed, as cases/line.txt holds them for every check.
constexpr std::string_view kLine = WORDLIST_LINE "\n";
constexpr std::string_view kOutOfMemory = "wordlist: out of memory\n";
// "wordlist: write error: " and the C library's reason for error.
std::string writeError(int error);

// The program under test: the one named by WORDLIST_TEST_BINARY in the
// environment, such as an installed /usr/bin/wordlist, or else the one built
// here.
const std::string& programUnderTest();

// The program under test is main.cpp as built here, as the build with the
// failing allocator and the checks of main.cpp's object take it to be.
extern const harness::Prerequisite kBuiltProgram;
// The program under test is linked dynamically: it has imports, and
// main_guard can be loaded into it.
extern const harness::Prerequisite kDynamicProgram;
// Each run of the program is its own, not under WORDLIST_TEST_LAUNCHER,
// which cannot pass argv[0] on and has programs, files and memory of its
// own.
extern const harness::Prerequisite kNoLauncher;
// A locale that translates the C library's messages is installed.
extern const harness::Prerequisite kTranslatingLocale;

// A run of the program under test as a user starts it: argv[0] "wordlist",
// stdin /dev/null, stdout a regular file and stderr a records sink, with no
// environment but the sanitizers' settings; under the launcher
// WORDLIST_TEST_LAUNCHER, split at spaces, with a deadline that allows for
// it. Its reference is a program of its design and no more, built here as
// it is (reference/reference.cpp).
harness::Child wordlist();
// child, traced (harness::Child::traced): its calls are shown, and can be
// held to asksOnlyForWhatItNeeds(). Needs ownCalls().
harness::Child traced(harness::Child child);
// The calls of a traced run are the program's own: no launcher runs it,
// and no sanitizer's runtime is in it, which makes calls of its own, in
// numbers that differ from run to run.
harness::Needs ownCalls();
// The same run of the build with the failing allocator, with
// WORDLIST_FAIL_NEW=failAt; needs kBuiltProgram.
harness::Child failingNew(unsigned failAt);
// main_guard can stand before the program's main: the program under test is
// linked dynamically, or is built here, where its objects are linked
// dynamically too for main_guard.
extern const harness::Prerequisite kGuardable;
// child, with main_guard loaded (main_guard/main_guard.cpp): it shows on
// the run's log "main" as main begins, and gives main an argv and
// environment it cannot read. Where child is of the program built here,
// linked statically, it is of its objects linked dynamically. Needs
// kGuardable.
harness::Child guarded(harness::Child child);
// child, with LANG, LC_ALL and LC_MESSAGES set to the translating locale.
harness::Child inTranslatingLocale(harness::Child child);

// The room left under the file-size limit that the cases set: the first 10
// bytes fit. The file holds 64 KiB already, and the limit lies 10 bytes
// above, so that a launcher such as valgrind has room for the files it
// writes. The host's hard limit must allow it: kFileSizeLimit.
constexpr rlim_t kRoom = 10;
constexpr off_t kHeld = 64 << 10;
constexpr rlim_t kLimit = kHeld + kRoom;
extern const harness::Prerequisite kFileSizeLimit;

// A way through main, and how a run that takes it ends: the line written,
// a write error, a failed close, running out of memory, each standard
// stream closed, and a stderr that is a full pipe that does not block.
struct Path {
    const char* name;
    harness::Child (*run)();
    harness::Needs needs;
    harness::Outcome ends;
};
const std::vector<Path>& paths();

// The run wrote the line on stdout, nothing on stderr, exited with 0, and
// left its streams as it found them; a terminal stdout shows arrives.
testing::Matcher<const harness::Result&> printsTheLine(std::string_view arrives = kLine);
// The run exited with status 1, wrote message on stderr in one write(2), and
// left its streams as it found them.
testing::Matcher<const harness::Result&> reports(std::string_view message);

// Each call of a traced run that it needs to write the line or its message,
// or that the reference made too, from its start to its end, as words; and
// each other one. What it needs: write(2) on stdout and stderr, the close of
// stdout, the C library's look at stdout (fstat, and whether a character
// device is a terminal), the free store's calls and the exit; and once
// stdout is closed, none of those on it.
std::vector<std::string> unneededCalls(const harness::Result& result);
// A traced run made no call but those.
testing::Matcher<const harness::Result&> asksOnlyForWhatItNeeds();

} // namespace cases

#endif
