// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "tables.h"

#include <set>
#include <stdexcept>
#include <tuple>

namespace harness {

namespace {

// A pair of levels of two factors, the first factor the lower.
using Pair = std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>;

// The pairs that some row holds, and the rows that hold them.
class Cover {
public:
    Cover(const std::vector<std::size_t>& levels, const CanOccur& canOccur)
        : levels_(levels), canOccur_(canOccur)
    {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            for (std::size_t j = i + 1; j < levels.size(); ++j) {
                addPairsOf(i, j);
            }
        }
    }

    [[nodiscard]] bool done() const { return missing_.empty(); }

    // A row from the first pair still missing, each other factor at the
    // level that holds the most pairs still missing; its pairs are then no
    // longer missing.
    Levels next()
    {
        const auto [i, a, j, b] = *missing_.begin();
        Levels row(levels_.size(), kUnset);
        row[i] = a;
        row[j] = b;
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (row[k] == kUnset) {
                row[k] = best(row, k);
            }
        }
        for (std::size_t x = 0; x < row.size(); ++x) {
            for (std::size_t y = x + 1; y < row.size(); ++y) {
                missing_.erase({x, row[x], y, row[y]});
            }
        }
        return row;
    }

private:
    void addPairsOf(std::size_t i, std::size_t j)
    {
        for (std::size_t a = 0; a < levels_[i]; ++a) {
            for (std::size_t b = 0; b < levels_[j]; ++b) {
                Levels row(levels_.size(), kUnset);
                row[i] = a;
                row[j] = b;
                if (canOccur_(row)) {
                    missing_.emplace(i, a, j, b);
                }
            }
        }
    }

    // The pairs still missing that row holds, of its factors that are set.
    [[nodiscard]] std::size_t held(const Levels& row) const
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            for (std::size_t j = i + 1; j < row.size(); ++j) {
                if (row[i] != kUnset && row[j] != kUnset) {
                    count += missing_.count({i, row[i], j, row[j]});
                }
            }
        }
        return count;
    }

    // The level of factor k, in row, that can occur and holds the most.
    [[nodiscard]] std::size_t best(Levels row, std::size_t k) const
    {
        std::size_t chosen = kUnset;
        std::size_t most = 0;
        for (std::size_t level = 0; level < levels_[k]; ++level) {
            row[k] = level;
            const std::size_t count = canOccur_(row) ? held(row) + 1 : 0;
            if (count > most) {
                most = count;
                chosen = level;
            }
        }
        if (chosen == kUnset) {
            throw std::logic_error("a pair that can occur is in no row that can");
        }
        return chosen;
    }

    const std::vector<std::size_t>& levels_;
    const CanOccur& canOccur_;
    std::set<Pair> missing_;
};

} // namespace

std::vector<Levels> pairwise(const std::vector<std::size_t>& levels, const CanOccur& canOccur)
{
    Cover cover(levels, canOccur);
    std::vector<Levels> rows;
    while (!cover.done()) {
        rows.push_back(cover.next());
    }
    return rows;
}

std::vector<Levels> product(const std::vector<std::size_t>& levels, const CanOccur& canOccur)
{
    std::vector<Levels> rows;
    Levels row(levels.size(), 0);
    for (;;) {
        if (canOccur(row)) {
            rows.push_back(row);
        }
        std::size_t k = levels.size();
        while (k > 0 && ++row[k - 1] == levels[k - 1]) {
            row[k - 1] = 0;
            --k;
        }
        if (k == 0) {
            return rows;
        }
    }
}

} // namespace harness
