// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The tables of conditions: the pairwise rows hold every pair of levels
// that can occur and no row that cannot, the same on every run; the product
// holds every row that can occur, once.

#include "tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using harness::kUnset;
using harness::Levels;

const std::vector<std::size_t> kLevels = {5, 6, 3, 3, 2, 12, 8};

// Level 0 of the first factor cannot occur with any but level 0 of the
// sixth, nor level 1 of the second with level 2 of the third.
bool canOccur(const Levels& row)
{
    const auto is = [&row](std::size_t factor, std::size_t level) { return row[factor] == level; };
    const auto set = [&row](std::size_t factor) { return row[factor] != kUnset; };
    return !(is(0, 0) && set(5) && !is(5, 0)) && !(is(1, 1) && is(2, 2));
}

// The pairs of levels of two factors, as {factor, level, factor, level}.
using Pairs = std::set<std::vector<std::size_t>>;

Pairs pairsOf(const std::vector<Levels>& rows)
{
    Pairs held;
    for (const Levels& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            for (std::size_t j = i + 1; j < row.size(); ++j) {
                held.insert({i, row[i], j, row[j]});
            }
        }
    }
    return held;
}

// Every pair that can occur.
Pairs pairsThatCanOccur()
{
    Pairs all;
    for (std::size_t i = 0; i < kLevels.size(); ++i) {
        for (std::size_t j = i + 1; j < kLevels.size(); ++j) {
            for (std::size_t a = 0; a < kLevels[i]; ++a) {
                for (std::size_t b = 0; b < kLevels[j]; ++b) {
                    Levels pair(kLevels.size(), kUnset);
                    pair[i] = a;
                    pair[j] = b;
                    if (canOccur(pair)) {
                        all.insert({i, a, j, b});
                    }
                }
            }
        }
    }
    return all;
}

TEST(Tables, EveryPairThatCanOccurIsInARowAndNoRowCannotOccur)
{
    const std::vector<Levels> rows = harness::pairwise(kLevels, canOccur);
    const auto fits = [](const Levels& row) {
        bool within = row.size() == kLevels.size();
        for (std::size_t i = 0; within && i < row.size(); ++i) {
            within = row[i] < kLevels[i];
        }
        return within && canOccur(row);
    };
    EXPECT_THAT(rows, testing::Each(testing::Truly(fits)));
    EXPECT_EQ(pairsOf(rows), pairsThatCanOccur());
    EXPECT_EQ(harness::pairwise(kLevels, canOccur), rows);
}

TEST(Tables, TheProductHoldsEveryRowThatCanOccurOnce)
{
    const std::vector<std::size_t> levels = {3, 2, 4};
    const auto cannotPair = [](const Levels& row) { return !(row[0] == 1 && row[2] == 3); };
    const std::vector<Levels> rows = harness::product(levels, cannotPair);
    EXPECT_EQ(rows.size(), 3U * 2 * 4 - 2);
    EXPECT_EQ(std::set<Levels>(rows.begin(), rows.end()).size(), rows.size());
    for (const Levels& row : rows) {
        EXPECT_TRUE(cannotPair(row));
    }
}

} // namespace
