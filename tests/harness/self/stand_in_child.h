// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What the harness's own tests share: a run of the stand-in, the program
// they run in place of the program under test (../stand_in.cpp).

#ifndef WORDLIST_TESTS_HARNESS_SELF_STAND_IN_CHILD_H
#define WORDLIST_TESTS_HARNESS_SELF_STAND_IN_CHILD_H

#include "harness.h"
#include "matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace self {

inline harness::Child standIn(const std::vector<std::string>& args)
{
    harness::Child child;
    child.program = HARNESS_STAND_IN_PATH;
    child.argv = {"stand_in"};
    child.argv.insert(child.argv.end(), args.begin(), args.end());
    child.env = harness::sanitizerSettings();
    return child;
}

} // namespace self

#endif
