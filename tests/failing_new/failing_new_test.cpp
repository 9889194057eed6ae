// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The failing allocator's own tests: every replaceable form of operator new
// must pass through it, leave errno at ENOMEM where it succeeds, and fail as
// the standard one does once the store is exhausted; and a program that
// ends by exit(3) once it has run out says so. Otherwise the
// allocation-failure cases would test less than they say.

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using harness::endedAs;
using harness::exitedWith;
using harness::wroteOnStdout;
using testing::AllOf;

struct Form {
    const char* name;
    const char* form;
    int statusWithoutHandler; // 5: throws std::bad_alloc; 4: returns null
    const char* saysWithoutHandler;
};

// The new-handler the child installs: none, one that ends it by _Exit(2), or
// one that ends it by exit(3).
enum class Handler { None, Exits, CallsExit };

harness::Result allocate(const Form& row, const char* failAt, Handler handler)
{
    harness::Child child;
    child.program = ALLOCATE_PATH;
    child.argv = {"allocate", row.form};
    if (handler == Handler::Exits) {
        child.argv.emplace_back("handler");
    } else if (handler == Handler::CallsExit) {
        child.argv.emplace_back("exit-handler");
    }
    child.env = harness::sanitizerSettings();
    child.env.push_back(std::string("WORDLIST_FAIL_NEW=") + failAt);
    return child.run();
}

class EachForm : public testing::TestWithParam<Form> {};

TEST_P(EachForm, AllocatesWhileTheStoreLasts)
{
    EXPECT_THAT(allocate(GetParam(), "2", Handler::Exits),
                AllOf(endedAs(exitedWith(0)),
                      wroteOnStdout("allocated, errno " + std::to_string(ENOMEM) + "\n")));
}

TEST_P(EachForm, CallsTheNewHandlerOnceTheStoreIsExhausted)
{
    EXPECT_THAT(
        allocate(GetParam(), "1", Handler::Exits),
        AllOf(endedAs(exitedWith(3)), wroteOnStdout("handler\n"), harness::wroteOnStderr("")));
}

TEST_P(EachForm, SaysSoWhereTheProgramEndsByExitOnceTheStoreIsExhausted)
{
    EXPECT_THAT(allocate(GetParam(), "1", Handler::CallsExit),
                AllOf(endedAs(exitedWith(3)), wroteOnStdout("handler\n"),
                      harness::wroteOnStderr("exit once the free store ran out\n")));
}

TEST_P(EachForm, WithoutANewHandlerFailsAsTheStandardOneDoes)
{
    EXPECT_THAT(allocate(GetParam(), "1", Handler::None),
                AllOf(endedAs(exitedWith(GetParam().statusWithoutHandler)),
                      wroteOnStdout(GetParam().saysWithoutHandler)));
}

INSTANTIATE_TEST_SUITE_P(Forms, EachForm,
                         testing::Values(Form{"New", "new", 5, "bad_alloc\n"},
                                         Form{"NewArray", "new[]", 5, "bad_alloc\n"},
                                         Form{"Nothrow", "nothrow", 4, "null\n"},
                                         Form{"NothrowArray", "nothrow[]", 4, "null\n"},
                                         Form{"Aligned", "aligned", 5, "bad_alloc\n"},
                                         Form{"AlignedArray", "aligned[]", 5, "bad_alloc\n"},
                                         Form{"AlignedNothrow", "aligned-nothrow", 4, "null\n"},
                                         Form{"AlignedNothrowArray", "aligned-nothrow[]", 4,
                                              "null\n"}),
                         harness::rowName);

} // namespace
