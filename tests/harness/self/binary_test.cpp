// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What an ELF program is, as its file says: whether it has an interpreter,
// and what it imports; and a file that is none is refused.

#include "stand_in_child.h"

#include "binary.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;

// An ELF file as small as it can be, with no program headers and no
// sections: a program with no interpreter and no imports.
TEST(Binary, AFileWithNoInterpreterOrImportsHasNone)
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

TEST(Binary, TheStandInHasAnInterpreterAndImportsGetenv)
{
    EXPECT_TRUE(harness::hasInterpreter(HARNESS_STAND_IN_PATH));
    EXPECT_THAT(harness::importsOf(HARNESS_STAND_IN_PATH), Contains("getenv"));
}

// Its code reaches environ by a copy relocation.
TEST(Binary, TheStandInImportsTheEnvironmentItReads)
{
    EXPECT_THAT(harness::importsOf(HARNESS_STAND_IN_PATH),
                Contains(testing::AnyOf("environ", "__environ")));
}

// The toolchain's nm lists the dynamic symbols that a program leaves
// undefined, weak ones included, a line each, the name first and perhaps a
// version after an @: each is an import.
TEST(Binary, EveryUndefinedDynamicSymbolIsAnImport)
{
    harness::Child nm;
    nm.program = HARNESS_NM_PATH;
    nm.argv = {"nm", "--dynamic", "--undefined-only", "--format=posix", HARNESS_STAND_IN_PATH};
    const harness::Result listed = nm.run();
    ASSERT_THAT(listed, harness::endedAs(harness::exitedWith(0)));
    std::vector<std::string> undefined;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        undefined.push_back(line.substr(0, line.find_first_of(" @")));
    }
    ASSERT_THAT(undefined, Contains("__gmon_start__")) << "weak, from the C library's start-up";
    EXPECT_THAT(harness::importsOf(HARNESS_STAND_IN_PATH), testing::IsSupersetOf(undefined));
}

TEST(Binary, AFileThatIsNotOneIsRefused)
{
    EXPECT_THROW(harness::hasInterpreter("/dev/null"), std::runtime_error);
}

} // namespace
