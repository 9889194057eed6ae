// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// GoogleMock matchers on a run's Result, which print the whole result where
// they fail: how the run ended and what it wrote. And the names of the rows
// of a table of cases.

#ifndef WORDLIST_TESTS_MATCHERS_H
#define WORDLIST_TESTS_MATCHERS_H

#include "harness.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>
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

template <class M> testing::Matcher<const Result&> triedOnStdout(const M& attempts)
{
    return testing::Field("the attempts on stdout", &Result::outAttempts, attempts);
}

template <class M> testing::Matcher<const Result&> triedOnStderr(const M& attempts)
{
    return testing::Field("the attempts on stderr", &Result::errAttempts, attempts);
}

template <class M> testing::Matcher<const Result&> logged(const M& bytes)
{
    return testing::Field("the log", &Result::log, bytes);
}

inline testing::Matcher<const Result&> leftTheStreamsAsTheyWere()
{
    return testing::Field("how the streams changed", &Result::changed, "");
}

template <class Row> std::string nameOf(const Row& row)
{
    return row.name;
}

template <class... Rows> std::string nameOf(const std::tuple<Rows...>& rows)
{
    std::string name;
    std::apply(
        [&name](const auto&... row) { ((name += (name.empty() ? "" : "_") + nameOf(row)), ...); },
        rows);
    return name;
}

// Names a test by its row, a struct with a name, or by the rows of several
// tables combined, their names joined by "_": INSTANTIATE_TEST_SUITE_P's
// last argument.
struct RowName {
    template <class Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return nameOf(info.param);
    }
};
inline constexpr RowName rowName{};

} // namespace harness

#endif
