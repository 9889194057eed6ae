// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What a case needs: a prerequisite is probed once, the first unmet one
// gives the reason, and a run's needs are those of its sinks and calls.
// Whether a case that needs an unmet one skips or fails, as
// WORDLIST_EXPECTED_SKIPS says, the verdict demo shows through CTest.

#include "stand_in.h"

#include "binary.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

using harness::Child;
using harness::Prerequisite;
using harness::Sink;
using self::standIn;
using testing::Contains;
using testing::ElementsAre;

int probes = 0;

TEST(Prerequisites, AreProbedOnce)
{
    const Prerequisite counted{"counted", [] {
                                   ++probes;
                                   return std::string("unmet");
                               }};
    EXPECT_EQ(counted.unmet(), "unmet");
    EXPECT_EQ(counted.unmet(), "unmet");
    EXPECT_EQ(probes, 1);
}

TEST(Prerequisites, TheFirstUnmetGivesTheReason)
{
    const Prerequisite met{"met", [] { return std::string(); }};
    const Prerequisite first{"first", [] { return std::string("the first is missing"); }};
    const Prerequisite second{"second", [] { return std::string("the second is missing"); }};
    EXPECT_FALSE(harness::unmetOf(met));
    EXPECT_EQ(harness::unmetOf(met, first, second).reason, "needs first: the first is missing");
}

TEST(Prerequisites, OfARunAreThoseOfItsSinksAndCalls)
{
    Child child = standIn({});
    EXPECT_THAT(child.needs(), ElementsAre());
    child.err = Sink::terminal();
    child.refused = {{0, std::nullopt, 0}};
    child.watchFiles = true;
    EXPECT_THAT(child.needs(),
                ElementsAre(&harness::kPseudoTerminal, &harness::kSeccomp, &harness::kSupervision));
}

// An ELF file as small as it can be, with no program headers and no
// sections: a program with no interpreter and no imports.
TEST(Elf, AFileWithNoInterpreterOrImportsHasNone)
{
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    const harness::TemporaryDirectory directory;
    const std::string path = directory.path() + "/static";
    const harness::Fd file = harness::openPath(path.c_str(), O_WRONLY | O_CREAT);
    ASSERT_EQ(::write(file.get(), &header, sizeof header), static_cast<ssize_t>(sizeof header));
    EXPECT_FALSE(harness::hasInterpreter(path));
    EXPECT_THAT(harness::importsOf(path), ElementsAre());
}

TEST(Elf, TheStandInHasAnInterpreterAndImportsGetenv)
{
    EXPECT_TRUE(harness::hasInterpreter(HARNESS_STAND_IN_PATH));
    EXPECT_THAT(harness::importsOf(HARNESS_STAND_IN_PATH), Contains("getenv"));
}

TEST(Elf, AFileThatIsNotOneIsRefused)
{
    EXPECT_THROW(harness::hasInterpreter("/dev/null"), std::runtime_error);
}

} // namespace
