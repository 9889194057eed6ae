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

Levels unset(std::size_t factors)
{
    return Levels(factors, kUnset);
}

} // namespace

std::vector<Levels> pairwise(const std::vector<std::size_t>& levels, const CanOccur& canOccur)
{
    const std::size_t factors = levels.size();
    std::set<Pair> missing;
    for (std::size_t i = 0; i < factors; ++i) {
        for (std::size_t j = i + 1; j < factors; ++j) {
            for (std::size_t a = 0; a < levels[i]; ++a) {
                for (std::size_t b = 0; b < levels[j]; ++b) {
                    Levels row = unset(factors);
                    row[i] = a;
                    row[j] = b;
                    if (canOccur(row)) {
                        missing.emplace(i, a, j, b);
                    }
                }
            }
        }
    }
    // The pairs of row, where every factor is set, that are still missing.
    const auto held = [&missing, factors](const Levels& row) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < factors; ++i) {
            for (std::size_t j = i + 1; j < factors; ++j) {
                if (row[i] != kUnset && row[j] != kUnset) {
                    count += missing.count({i, row[i], j, row[j]});
                }
            }
        }
        return count;
    };
    std::vector<Levels> rows;
    while (!missing.empty()) {
        const auto [i, a, j, b] = *missing.begin();
        Levels row = unset(factors);
        row[i] = a;
        row[j] = b;
        for (std::size_t k = 0; k < factors; ++k) {
            if (row[k] != kUnset) {
                continue;
            }
            std::size_t best = kUnset;
            std::size_t most = 0;
            for (std::size_t level = 0; level < levels[k]; ++level) {
                row[k] = level;
                const std::size_t count = canOccur(row) ? held(row) + 1 : 0;
                if (count > most) {
                    most = count;
                    best = level;
                }
            }
            if (best == kUnset) {
                throw std::logic_error("a pair that can occur is in no row that can");
            }
            row[k] = best;
        }
        for (std::size_t x = 0; x < factors; ++x) {
            for (std::size_t y = x + 1; y < factors; ++y) {
                missing.erase({x, row[x], y, row[y]});
            }
        }
        rows.push_back(row);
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
