// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The manual page's FILES: wordlist opens no file. A run names no file but
// those that the dynamic loader, or a static build's start-up, opens before
// main, and makes no descriptor; it leaves its working directory and TMPDIR
// as it found them.

#include "wordlist.h"

#include <fcntl.h>

namespace {

using cases::wordlist;
using testing::AllOf;
using testing::Each;
using testing::MatchesRegex;

// What FILES names, by whichever call that looks at a file or opens it for
// reading the C library makes: the dynamic loader's cache and its check for
// a file of libraries to preload, the shared libraries it opens, and the link
// a static build's start-up reads.
const testing::Matcher<const std::string&> kWhatFilesNames = MatchesRegex(
    "(access|faccessat2?|open|openat2?|readlink|readlinkat|stat|newfstatat|statx) "
    "(/etc/ld\\.so\\.preload|/etc/ld\\.so\\.cache|/proc/self/exe|/.*/lib[^/]*\\.so[.0-9]*)");

// A launcher runs programs and opens files of its own, and so does a
// sanitizer's runtime.
TEST(Files, OnlyWhatTheLoaderAndStartUpOpenAreOpened)
{
    HARNESS_REQUIRE(cases::kNoLauncher, harness::kNoAddressSanitizer);
    harness::Child child = wordlist();
    child.watchFiles = true;
    HARNESS_REQUIRE(child);
    EXPECT_THAT(child.run(),
                AllOf(cases::printsTheLine(), harness::calledOnFiles(Each(kWhatFilesNames))));
}

// Each directory holds a file that a program might look for, and a
// directory; a run that wrote, removed or renamed anything there changes
// what it holds.
TEST(Files, TheWorkingDirectoryAndTmpdirAreLeftAsTheyWere)
{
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
    harness::Child child = wordlist();
    child.directory = working.path();
    child.env.push_back("TMPDIR=" + temporary.path());
    const harness::Result result = child.run();
    EXPECT_THAT(result, cases::printsTheLine());
    EXPECT_EQ(harness::contents(working.path()) + harness::contents(temporary.path()), before)
        << result;
}

} // namespace
