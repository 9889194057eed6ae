// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What a case needs of the host or of the build under test, each named for
// it and probed once, and the one way a case that cannot run says why:
//   HARNESS_REQUIRE(kPseudoTerminal, child);
// skips the case with "needs NAME: REASON" for the first prerequisite that
// is unmet, where a Child or Sink given stands for what its run needs.
//
// Whether the case skips, or fails instead, is the skip rule's to say,
// tests/skip.sh, by WORDLIST_EXPECTED_SKIPS: where that is set, as in CI,
// a case that needs what it does not list fails, so that a fault that turns
// cases into skips is caught where the host is known.

#ifndef WORDLIST_TESTS_HARNESS_PREREQUISITES_H
#define WORDLIST_TESTS_HARNESS_PREREQUISITES_H

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace harness {

class Prerequisite {
public:
    // Why the prerequisite is unmet here, or "" where it is met.
    using Probe = std::string (*)();
    Prerequisite(const char* name, Probe probe) : name_(name), probe_(probe) {}
    [[nodiscard]] const char* name() const { return name_; }
    // The probe's answer; it runs the first time it is asked for.
    [[nodiscard]] const std::string& unmet() const;

private:
    const char* name_;
    Probe probe_;
    mutable std::optional<std::string> why_;
};

using Needs = std::vector<const Prerequisite*>;

// A pseudo-terminal can be opened: a build host may have no devpts.
extern const Prerequisite kPseudoTerminal;
// Every call a child makes can be handed to this process, answered with a
// result or let go on, and the child's memory read: seccomp's user
// notification, from Linux 5.5. Child::traced and Child::answers take it.
extern const Prerequisite kSupervision;
// No seccomp filter of the host's is on this process: such a filter can
// refuse or kill a call, as a container's profile does, before the
// supervisor sees it.
extern const Prerequisite kNoFilterOfTheHosts;
// A program can run as the first process of a PID namespace of its own,
// by way of kPidNamespaceLauncher, which a user namespace allows.
extern const Prerequisite kPidNamespace;
// The hard address-space limit is finite, so that there are limits above it.
extern const Prerequisite kFiniteAddressSpaceLimit;
// The tests, and so the programs built with them, run without
// AddressSanitizer, which cannot reserve its shadow memory under a low
// address-space limit or run in a small stack, and whose runtime opens and
// imports what it needs.
extern const Prerequisite kNoAddressSanitizer;

// The launcher that runs a program as the first process of a new PID
// namespace, in a new user namespace, and is ended with it.
extern const std::vector<std::string> kPidNamespaceLauncher;

// How a case stands with what it needs: for the first unmet prerequisite,
// "needs NAME: REASON", whether the skip rule allows it to be unmet, and the
// line the rule said.
struct Unmet {
    std::string reason;
    bool expected = true;
    std::string said;
    explicit operator bool() const { return !reason.empty(); }
};

// The first of needs that is unmet, or nullptr; the skip rule is not asked.
const Prerequisite* firstUnmet(const Needs& needs);
Unmet unmet(const Needs& needs);

// The reason a case skips for, where unmet: and where that is not expected, a
// failure of the case at file and line too, which a skip does not undo.
std::string skipping(const Unmet& unmet, const char* file, int line);

namespace detail {
inline void add(Needs& all, const Prerequisite& prerequisite)
{
    all.push_back(&prerequisite);
}
inline void add(Needs& all, const Needs& more)
{
    all.insert(all.end(), more.begin(), more.end());
}
template <class Run> auto add(Needs& all, const Run& run) -> decltype(run.needs(), void())
{
    add(all, run.needs());
}
} // namespace detail

// Prerequisites, lists of them, and Childs and Sinks for what their runs need.
template <class... What> Unmet unmetOf(const What&... what)
{
    Needs all;
    (detail::add(all, what), ...);
    return unmet(all);
}

} // namespace harness

// GTEST_SKIP returns from the test's body, which only a macro can make the
// caller do.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define HARNESS_REQUIRE(...)                                                                       \
    if (const ::harness::Unmet harness_unmet_ = ::harness::unmetOf(__VA_ARGS__))                   \
    GTEST_SKIP() << ::harness::skipping(harness_unmet_, __FILE__, __LINE__)

#endif
