// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Tables of conditions: of several factors, each with its levels, the rows
// that hold every pair of levels at least, or every combination.

#ifndef WORDLIST_TESTS_HARNESS_TABLES_H
#define WORDLIST_TESTS_HARNESS_TABLES_H

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace harness {

// A row: the level of each factor, from 0, or kUnset for a factor not yet
// chosen.
using Levels = std::vector<std::size_t>;
constexpr std::size_t kUnset = std::numeric_limits<std::size_t>::max();

// Whether a row, some of whose factors may be unset, can occur: false where
// the levels it sets cannot occur together.
using CanOccur = std::function<bool(const Levels&)>;

// Rows that can occur, and that between them hold each pair of levels of
// two factors that some row that can occur holds: made greedily, each row
// from the first pair still missing, and the same on every run. Each row
// is filled in factor by factor, so that a row that can occur must be found
// that way from each pair that can: it throws std::logic_error otherwise.
std::vector<Levels> pairwise(const std::vector<std::size_t>& levels, const CanOccur& canOccur);

// Every row of the whole product that can occur, in order.
std::vector<Levels> product(const std::vector<std::size_t>& levels, const CanOccur& canOccur);

} // namespace harness

#endif
