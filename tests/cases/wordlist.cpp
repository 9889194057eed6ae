// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "wordlist.h"

#include <elf.h>

#include <clocale>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace cases {

using harness::endedAs;
using harness::exitedWith;
using testing::AllOf;

std::string writeError(int error)
{
    return std::string("wordlist: write error: ") + std::strerror(error) + "\n";
}

const std::string& programUnderTest()
{
    static const std::string path = [] {
        const char* given = std::getenv("WORDLIST_TEST_BINARY"); // NOLINT(concurrency-mt-unsafe)
        return std::string(given != nullptr && *given != '\0' ? given : WORDLIST_BUILT_PATH);
    }();
    return path;
}

std::string failingNewUnavailable()
{
    if (programUnderTest() == WORDLIST_BUILT_PATH) {
        return "";
    }
    return "needs the failing allocator linked with main.cpp as built here, which is not the "
           "program under test, WORDLIST_TEST_BINARY=" +
           programUnderTest();
}

bool linkedStatically()
{
    std::ifstream file(programUnderTest(), std::ios::binary);
    Elf64_Ehdr header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header); // NOLINT: bytes of a POD
    for (unsigned i = 0; file && i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        file.seekg(
            static_cast<std::streamoff>(header.e_phoff + std::uint64_t{i} * header.e_phentsize));
        file.read(reinterpret_cast<char*>(&segment), sizeof segment); // NOLINT: bytes of a POD
        if (file && segment.p_type == PT_INTERP) {
            return false;
        }
    }
    return static_cast<bool>(file);
}

const std::vector<std::string>& launcher()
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

std::string underLauncher(const char* why)
{
    if (launcher().empty()) {
        return "";
    }
    return std::string("under the launcher WORDLIST_TEST_LAUNCHER=") +
           std::getenv("WORDLIST_TEST_LAUNCHER") + // NOLINT(concurrency-mt-unsafe)
           ", " + why;
}

harness::Child wordlist()
{
    // valgrind takes about a second a run.
    constexpr std::chrono::seconds kLaunchedDeadline{60};
    harness::Child child;
    child.program = programUnderTest();
    child.argv = {"wordlist"};
    child.env = harness::sanitizerSettings();
    child.launcher = launcher();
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

std::string callsUnseen()
{
    if (linkedStatically()) {
        return "a static binary starts main and calls getenv itself, which no library loaded "
               "before it can stand in for";
    }
    return "";
}

harness::Child showingCalls(harness::Child child)
{
    child.env.emplace_back("LD_PRELOAD=" WORDLIST_SHOW_CALLS_PATH);
    return child;
}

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

const char* const kNoTranslatingLocale =
    "no installed locale translates the C library's messages (Debian: locales and libc-l10n, "
    "then localedef -i fr_FR -f UTF-8 fr_FR.UTF-8)";

harness::Child inLocale(harness::Child child, const std::string& locale)
{
    for (const char* variable : {"LANG=", "LC_ALL=", "LC_MESSAGES="}) {
        child.env.push_back(variable + locale);
    }
    return child;
}

testing::Matcher<const harness::Result&> printsTheLine(std::string_view arrives)
{
    return AllOf(endedAs(exitedWith(0)), harness::wroteOnStdout(std::string(arrives)),
                 harness::wroteOnStderr(""), harness::leftTheTerminalAsItWas());
}

testing::Matcher<const harness::Result&> reports(std::string_view message)
{
    return AllOf(endedAs(exitedWith(1)),
                 harness::stderrWrites(testing::ElementsAre(std::string(message))));
}

} // namespace cases
