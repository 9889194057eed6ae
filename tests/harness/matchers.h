// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// GoogleMock matchers on a run's Result. A failed one prints the whole
// result: how the run ended and what it wrote on stdout and stderr.

#ifndef WORDLIST_TESTS_MATCHERS_H
#define WORDLIST_TESTS_MATCHERS_H

#include "harness.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace harness {

inline testing::Matcher<const Result&> endedAs(const Outcome& outcome)
{
    return testing::Field("outcome", &Result::outcome, outcome);
}

template <class M> testing::Matcher<const Result&> wroteOnStdout(const M& bytes)
{
    return testing::Field("stdout", &Result::out, bytes);
}

template <class M> testing::Matcher<const Result&> wroteOnStderr(const M& bytes)
{
    return testing::Field("stderr", &Result::err, bytes);
}

template <class M> testing::Matcher<const Result&> stdoutWrites(const M& writes)
{
    return testing::Field("stdout's writes", &Result::outWrites, writes);
}

template <class M> testing::Matcher<const Result&> stderrWrites(const M& writes)
{
    return testing::Field("stderr's writes", &Result::errWrites, writes);
}

} // namespace harness

#endif
