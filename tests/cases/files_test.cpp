// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's FILES: wordlist opens no file. On every path through
// main, a run makes no call but those it needs to write the line or its
// message, and those of the dynamic loader, or of a static build's start-up,
// which the reference makes too; the files those name are the ones FILES
// names; and it leaves its working directory and TMPDIR as it found them.

#include "wordlist.h"

#include "calls.h"

#include <fcntl.h>

namespace {

using testing::AllOf;
using testing::Each;
using testing::MatchesRegex;

// The calls of a run that name a file, each as its name and the path.
std::vector<std::string> namedFiles(const harness::Result& result)
{
    std::vector<std::string> named;
    for (const harness::Call& call : result.calls) {
        if (call.native && harness::calls::pathAt(call.number) >= 0 && !call.text.empty()) {
            named.push_back(harness::calls::name(call.number) + " " + call.text);
        }
    }
    return named;
}

// What FILES names, by whichever call that looks at a file or opens it the C
// library makes: the dynamic loader's cache and its check for a file of
// libraries to preload, the shared libraries it opens, and the link a static
// build's start-up reads.
const auto kWhatFilesNames = MatchesRegex(
    "(access|faccessat2?|open|openat2?|readlink|readlinkat|stat|newfstatat|statx) "
    "(/etc/ld\\.so\\.preload|/etc/ld\\.so\\.cache|/proc/self/exe|/.*/lib[^/]*\\.so[.0-9]*)");

TEST(Files, WhatFilesNamesIsAllThatIsAllowed)
{
    for (const char* allowed :
         {"access /etc/ld.so.preload", "openat /etc/ld.so.cache",
          "openat /lib/x86_64-linux-gnu/libc.so.6", "readlinkat /proc/self/exe"}) {
        EXPECT_THAT(allowed, kWhatFilesNames);
    }
    for (const char* other :
         {"openat /tmp/wordlist.stamp", "openat wordlist.conf", "readlink /proc/self/status",
          "unlink /etc/ld.so.cache", "openat /dev/null", "openat /etc/ld.so.cache2",
          "openat /lib/libc.so.6x", "execve /proc/self/exe"}) {
        EXPECT_THAT(other, testing::Not(kWhatFilesNames));
    }
}

class ARunOnEachPath : public testing::TestWithParam<cases::Path> {};

// Opening a file, or reading one, takes a call that the design does not
// need; so would looking at the environment, by the file of it /proc keeps.
TEST_P(ARunOnEachPath, MakesNoCallButThoseItNeedsAndTheReferenceMakes)
{
    HARNESS_REQUIRE(cases::ownCalls(), GetParam().needs);
    harness::Child child = cases::traced(GetParam().run());
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(harness::endedAs(GetParam().ends), cases::asksOnlyForWhatItNeeds()));
}

TEST_P(ARunOnEachPath, NamesOnlyTheFilesThatFilesNames)
{
    HARNESS_REQUIRE(cases::ownCalls(), GetParam().needs);
    harness::Child child = cases::traced(GetParam().run());
    HARNESS_REQUIRE(child);
    const harness::Result result = child.run();
    EXPECT_THAT(result, harness::endedAs(GetParam().ends));
    EXPECT_THAT(namedFiles(result), Each(kWhatFilesNames)) << result;
}

// Each directory holds a file that a program might look for, and a
// directory; a run that wrote, removed or renamed anything there changes
// what it holds.
TEST_P(ARunOnEachPath, LeavesTheWorkingDirectoryAndTmpdirAsItFoundThem)
{
    HARNESS_REQUIRE(GetParam().needs);
    const harness::TemporaryDirectory working;
    const harness::TemporaryDirectory temporary;
    for (const harness::TemporaryDirectory* directory : {&working, &temporary}) {
        const std::string file = directory->path() + "/wordlist.conf";
        const harness::Fd made = harness::openPath(file.c_str(), O_WRONLY | O_CREAT | O_EXCL);
        ASSERT_EQ(::write(made.get(), "separator=;\n", 12), 12);
        ASSERT_EQ(::mkdir((directory->path() + "/wordlist").c_str(), 0700), 0);
    }
    const std::string before =
        harness::contents(working.path()) + harness::contents(temporary.path());
    harness::Child child = GetParam().run();
    child.directory = working.path();
    child.env.push_back("TMPDIR=" + temporary.path());
    HARNESS_REQUIRE(child);
    const harness::Result result = child.run();
    EXPECT_THAT(result, harness::endedAs(GetParam().ends));
    EXPECT_EQ(harness::contents(working.path()) + harness::contents(temporary.path()), before)
        << result;
}

INSTANTIATE_TEST_SUITE_P(Files, ARunOnEachPath, testing::ValuesIn(cases::paths()),
                         harness::rowName);

} // namespace
