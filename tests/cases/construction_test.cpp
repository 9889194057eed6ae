// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the program is, and so what every run of it does: what its file says
// it runs before main is what the reference, a program of its design built
// as it is, runs; and of main.cpp's object, from which every build here
// links it, the static one too, the functions it calls from elsewhere are
// those it needs to build the list and write it, or its message, and none
// that could read a file, the environment, a clock or the locale, wait,
// start a process or change a descriptor (cases/imports.txt); it defines no
// function but main that another's call could reach instead of its own, and
// brings no code of its own to run before main. So no code but the
// toolchain's runs before main, and none of main's calls reads the
// environment. The imports of the program's file, where it has them, show
// the same of an installed program, which no object here was linked into.

#include "wordlist.h"

#include "binary.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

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

// The names that no pattern of cases/imports.txt allows.
std::vector<std::string> unlisted(const std::vector<std::string>& names)
{
    static const std::vector<std::string> patterns = allowedPatterns();
    std::vector<std::string> others;
    for (const std::string& name : names) {
        if (std::none_of(patterns.begin(), patterns.end(), [&name](const std::string& pattern) {
                return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
            })) {
            others.push_back(name);
        }
    }
    return others;
}

// The object file main.cpp was compiled to here has machine code in it.
std::string noObjectWithCode()
{
    return harness::objectOf(WORDLIST_OBJECT_PATH).noCode;
}

const harness::Prerequisite kObjectCode{"object-code", noObjectWithCode};

// A sanitizer's runtime, linked into the program, imports what it
// intercepts; what the program's own object takes is held to the list all
// the same.
TEST(ByConstruction, TheProgramImportsOnlyWhatItNeeds)
{
    HARNESS_REQUIRE(cases::kDynamicProgram, harness::kNoAddressSanitizer);
    EXPECT_THAT(unlisted(harness::importsOf(cases::programUnderTest())), IsEmpty())
        << "imported by " << cases::programUnderTest();
}

TEST(ByConstruction, TheProgramsObjectTakesOnlyWhatItNeeds)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, kObjectCode);
    EXPECT_THAT(unlisted(harness::objectOf(WORDLIST_OBJECT_PATH).undefined), IsEmpty())
        << "taken from elsewhere by " << WORDLIST_OBJECT_PATH;
}

// A function defined by the program, global, could stand in for a library's
// own where the library calls it, before main as after; an inline
// function's or a template's lies in a group of its own, one copy of which
// the linker keeps.
TEST(ByConstruction, TheProgramsObjectDefinesMainAndNoOtherFunctionOfItsOwn)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, kObjectCode);
    const harness::Object object = harness::objectOf(WORDLIST_OBJECT_PATH);
    EXPECT_THAT(object.globals, testing::ElementsAre("main"));
    EXPECT_THAT(object.resolvers, IsEmpty());
}

// A section of a kind the reference's object has not, as .tm_clone_table,
// which crtbegin's frame_dummy reads, could have start-up run code of the
// program's own.
TEST(ByConstruction, TheProgramsObjectHasNoKindOfSectionThatTheReferencesHasNot)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, kObjectCode);
    const std::vector<std::string> kinds = harness::objectOf(WORDLIST_OBJECT_PATH).sections;
    const std::vector<std::string> reference =
        harness::objectOf(WORDLIST_REFERENCE_OBJECT_PATH).sections;
    std::vector<std::string> others;
    std::set_difference(kinds.begin(), kinds.end(), reference.begin(), reference.end(),
                        std::back_inserter(others));
    EXPECT_THAT(others, IsEmpty());
}

const harness::Prerequisite kObjdump{"objdump", [] {
                                         return ::access(WORDLIST_OBJDUMP_PATH, X_OK) == 0
                                                    ? std::string()
                                                    : std::string("no objdump was found, at ") +
                                                          WORDLIST_OBJDUMP_PATH;
                                     }};

// The instructions of object that ask the kernel for anything, or read a
// clock or the processor, by themselves, as objdump shows them.
std::vector<std::string> ownInstructions(const std::string& object)
{
    harness::Child objdump;
    objdump.program = WORDLIST_OBJDUMP_PATH;
    objdump.argv = {"objdump", "-d", "--no-show-raw-insn", object};
    objdump.out = harness::Sink::pipe();
    objdump.err = harness::Sink::pipe();
    const harness::Result result = objdump.run();
    EXPECT_THAT(result, harness::endedAs(harness::exitedWith(0)));
    std::vector<std::string> found;
    std::istringstream lines(result.out);
    const std::regex own(
        R"(\s(syscall|sysenter|int\s+\$0x80|rdtscp?|rdrand|rdseed|rdpid|cpuid)\b)");
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, own)) {
            found.push_back(line);
        }
    }
    return found;
}

// The program's own code asks the kernel by way of the C library alone,
// whose calls are its imports, and reads no clock and no counter of the
// processor's, which no call shows.
TEST(ByConstruction, TheProgramsObjectAsksTheKernelOnlyByTheCLibraryAndReadsNoClock)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, kObjectCode, kObjdump);
    EXPECT_THAT(ownInstructions(WORDLIST_OBJECT_PATH), IsEmpty());
}

TEST(ByConstruction, TheProgramsObjectRunsNoMoreBeforeMainThanTheReferences)
{
    HARNESS_REQUIRE(cases::kBuiltProgram, kObjectCode);
    EXPECT_EQ(harness::objectOf(WORDLIST_OBJECT_PATH).startUp,
              harness::objectOf(WORDLIST_REFERENCE_OBJECT_PATH).startUp);
}

// Where the program under test has no symbol table, as once stripped, its
// functions are told apart by number alone.
TEST(ByConstruction, TheProgramRunsNoMoreBeforeMainThanTheReference)
{
    const harness::StartUp program = harness::startUpOf(cases::programUnderTest());
    harness::StartUp reference = harness::startUpOf(WORDLIST_REFERENCE_PATH);
    if (!program.symbols) {
        reference = harness::unnamed(reference);
    }
    EXPECT_EQ(program, reference) << "in " << cases::programUnderTest();
}

const harness::Prerequisite kDynamicControl{
    "dynamic-program", [] {
        return harness::hasInterpreter(WORDLIST_IMPORTS_CONTROL_PATH)
                   ? std::string()
                   : std::string("the program that reads what the program may not is static");
    }};

// The checks can fail: a program built here as the program is, that reads a
// file, the environment, the locale and the clock, and sleeps, takes calls
// in its object, and imports them in its file, that no kind allows, which
// the checks name.
TEST(ByConstruction, AnObjectThatReadsOrWaitsIsNamed)
{
    const std::vector<std::string> taken =
        unlisted(harness::objectOf(WORDLIST_IMPORTS_CONTROL_OBJECT_PATH).undefined);
    for (const char* kind : {"ifstream", "getenv", "environ", "locale", "system_clock", "sleep"}) {
        EXPECT_THAT(taken, Contains(testing::HasSubstr(kind))) << "of the kind " << kind;
    }
}

TEST(ByConstruction, AnObjectThatAsksTheKernelOrReadsTheClockByItselfIsNamed)
{
    HARNESS_REQUIRE(kObjdump);
    const std::vector<std::string> found = ownInstructions(WORDLIST_IMPORTS_CONTROL_OBJECT_PATH);
    EXPECT_THAT(found, Contains(testing::HasSubstr("syscall")));
    EXPECT_THAT(found, Contains(testing::HasSubstr("rdtsc")));
}

TEST(ByConstruction, AProgramThatReadsOrWaitsIsNamed)
{
    HARNESS_REQUIRE(kDynamicControl);
    const std::vector<std::string> imported =
        unlisted(harness::importsOf(WORDLIST_IMPORTS_CONTROL_PATH));
    for (const char* kind : {"ifstream", "getenv", "environ", "locale", "system_clock", "sleep"}) {
        EXPECT_THAT(imported, Contains(testing::HasSubstr(kind))) << "of the kind " << kind;
    }
}

// And a program built here as the program is, that runs code of its own
// before main in each way an object can, is told from the reference by each
// check: the object's functions of its own, its resolver, what its start-up
// sections run, and what its program's file runs.
TEST(ByConstruction, AProgramThatRunsCodeBeforeMainIsTold)
{
    const harness::Object control = harness::objectOf(WORDLIST_BEFORE_MAIN_CONTROL_OBJECT_PATH);
    EXPECT_THAT(control.globals,
                testing::IsSupersetOf({"__gmon_start__", "chosen", "main", "secure_getenv"}));
    EXPECT_THAT(control.sections, Contains(".tm_clone_table"));
    EXPECT_THAT(control.resolvers, testing::ElementsAre("chosen"));
    const std::vector<std::string> reference =
        harness::objectOf(WORDLIST_REFERENCE_OBJECT_PATH).startUp;
    EXPECT_NE(control.startUp, reference);
    EXPECT_THAT(control.startUp, Contains(testing::StartsWith("preinit_array: ")));
    EXPECT_THAT(control.startUp, Contains(testing::HasSubstr("which names getenv")));
    const harness::StartUp program = harness::startUpOf(WORDLIST_BEFORE_MAIN_CONTROL_PATH);
    const harness::StartUp built = harness::startUpOf(WORDLIST_REFERENCE_PATH);
    EXPECT_GT(program.runs.size(), built.runs.size()) << program;
    EXPECT_GT(program.resolvers.size(), built.resolvers.size()) << program;
    EXPECT_NE(harness::unnamed(program), harness::unnamed(built)) << program;
    EXPECT_THAT(program.hooks, Contains("__gmon_start__")) << program;
}

} // namespace
