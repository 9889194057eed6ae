// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What every case file shares: the program under test, its build with the
// failing allocator, the bytes it should write, and matchers on a run.

#ifndef WORDLIST_TESTS_CASES_WORDLIST_H
#define WORDLIST_TESTS_CASES_WORDLIST_H

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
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
// Why the build with the failing allocator cannot stand in for the program
// under test, or "" where it can: it is main.cpp as built here.
std::string failingNewUnavailable();
// Whether the program under test has no program interpreter.
bool linkedStatically();

// The command every run of the program goes under, from WORDLIST_TEST_LAUNCHER
// in the environment, split at spaces: valgrind and its options in the
// memcheck preset, or nothing.
const std::vector<std::string>& launcher();
// Why a case cannot run under that launcher, or "" where there is none.
std::string underLauncher(const char* why);

// A run of the program under test as a user starts it: argv[0] "wordlist",
// stdin /dev/null, stdout a regular file and stderr a records sink, with no
// environment but the sanitizers' settings; under the launcher, with a
// deadline that allows for it.
harness::Child wordlist();
// The same run of the build with the failing allocator, with
// WORDLIST_FAIL_NEW=failAt.
harness::Child failingNew(unsigned failAt);

// Why the program under test cannot show its calls, or "" where it can.
std::string callsUnseen();
// child, which shows on its stderr, in one write(2) each, "main" as main
// begins, and from then on each call of getenv(3) or secure_getenv(3), as
// "getenv(NAME)".
harness::Child showingCalls(harness::Child child);

// A locale that translates the C library's messages, or "" where none is
// installed; kNoTranslatingLocale says how to install one.
std::string translatingLocale();
extern const char* const kNoTranslatingLocale;
// child, with LANG, LC_ALL and LC_MESSAGES set to locale.
harness::Child inLocale(harness::Child child, const std::string& locale);

// The run wrote the line on stdout, nothing on stderr, and exited with 0; a
// terminal stdout shows arrives, and its settings are left as they were.
testing::Matcher<const harness::Result&> printsTheLine(std::string_view arrives = kLine);
// The run exited with status 1 and wrote message on stderr in one write(2).
testing::Matcher<const harness::Result&> reports(std::string_view message);

} // namespace cases

#endif
