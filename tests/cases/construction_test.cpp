// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the program is, and so what every run of it does, before main as
// after it: the calls it imports from the shared libraries are those it
// needs to build the list and write it, or its message, and none that could
// read a file, the environment, a clock or the locale, wait, start a
// process or change a descriptor (cases/imports.txt). So it reads no input,
// opens no file, uses no environment variable, waits for nothing, and
// writes the same bytes on every run.

#include "wordlist.h"

#include "binary.h"

#include <fnmatch.h>

#include <algorithm>
#include <fstream>

namespace {

using testing::Contains;
using testing::IsEmpty;

std::vector<std::string> allowedPatterns()
{
    std::ifstream list(WORDLIST_IMPORTS_PATH);
    std::vector<std::string> patterns;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.front() != '#' && line.front() != '[') {
            patterns.push_back(line);
        }
    }
    if (patterns.empty()) {
        ADD_FAILURE() << WORDLIST_IMPORTS_PATH << " allows nothing";
    }
    return patterns;
}

// The imports of program that no pattern of cases/imports.txt allows.
std::vector<std::string> unlisted(const std::string& program)
{
    static const std::vector<std::string> patterns = allowedPatterns();
    std::vector<std::string> others;
    for (const std::string& name : harness::importsOf(program)) {
        if (std::none_of(patterns.begin(), patterns.end(), [&name](const std::string& pattern) {
                return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
            })) {
            others.push_back(name);
        }
    }
    return others;
}

// A sanitizer's runtime, linked into the program, imports what it intercepts.
TEST(ByConstruction, TheProgramImportsOnlyWhatItNeeds)
{
    HARNESS_REQUIRE(cases::kDynamicProgram, harness::kNoAddressSanitizer);
    EXPECT_THAT(unlisted(cases::programUnderTest()), IsEmpty())
        << "imported by " << cases::programUnderTest();
}

const harness::Prerequisite kDynamicControl{
    "dynamic-program", [] {
        return harness::hasInterpreter(WORDLIST_IMPORTS_CONTROL_PATH)
                   ? std::string()
                   : std::string("the program that reads what the program may not is static");
    }};

// The check can fail: a program built here as the program is, that reads a
// file, the environment, the locale and the clock, and sleeps, imports calls
// that no kind allows, which the check names.
TEST(ByConstruction, AProgramThatReadsOrWaitsIsNamed)
{
    HARNESS_REQUIRE(kDynamicControl);
    const std::vector<std::string> names = unlisted(WORDLIST_IMPORTS_CONTROL_PATH);
    for (const char* kind : {"ifstream", "getenv", "environ", "locale", "system_clock", "sleep"}) {
        EXPECT_THAT(names, Contains(testing::HasSubstr(kind))) << "of the kind " << kind;
    }
}

} // namespace
