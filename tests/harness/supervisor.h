// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The seccomp side of a run, for the runner alone: the filter that the child
// installs just before it starts the program, which hands every call the
// child makes to this process, and the supervisor here that records each
// call, and answers those that Child::answers name in the kernel's place.

#ifndef WORDLIST_TESTS_HARNESS_SUPERVISOR_H
#define WORDLIST_TESTS_HARNESS_SUPERVISOR_H

#include "harness.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace harness::supervision {

// What a run asks of the supervisor.
struct Plan {
    std::vector<Answer> answers;
    // This process's copies of the child's stdout and stderr, where an answer
    // that writes part of a write writes it; empty for a stream that is
    // closed.
    std::array<Fd, 3> streams;
};

class Supervisor {
public:
    // Supervises nothing: the child runs without a filter.
    Supervisor();
    explicit Supervisor(Plan plan);
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;
    Supervisor(Supervisor&&) = delete;
    Supervisor& operator=(Supervisor&&) = delete;
    ~Supervisor();

    // The child's end of the socket that the listener comes over, or -1.
    [[nodiscard]] int childEnd() const;
    // In the forked child, once its streams are set: installs the filter,
    // where there is one, and hands its listener to this process over
    // control, the child's end as the child has it; every call after the
    // hand-over comes to this process. Makes only async-signal-safe calls;
    // false, with errno, where one fails.
    [[nodiscard]] bool install(int control) const;
    // In this process, once the child is forked: takes the listener, or
    // nothing where the child failed before it could pass one.
    void started();
    // The descriptor on which the child's calls arrive, or -1.
    [[nodiscard]] int listener() const;
    // Records and answers one call that has arrived. Returns nullptr, or the
    // step that failed, with errno set; it never throws, as the child still
    // runs.
    const char* answer();
    // Lets go of the listener and the streams, once the child has ended.
    void ended();
    // Every call that arrived, in the order it arrived, from the hand-over on.
    [[nodiscard]] const std::vector<Call>& calls() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The probe of kSupervision: why calls cannot be handed over and answered
// here, or "".
std::string supervisionUnavailable();

} // namespace harness::supervision

#endif
