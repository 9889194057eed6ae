// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The seccomp side of a run, for the runner alone: the filter that the child
// installs just before it starts the program, which refuses the calls
// Child::refused names and hands others to this process, and the supervisor
// here that answers those as Child::shortWrite and failingClose say and sees
// what Child::watchWrites and watchFiles watch.

#ifndef WORDLIST_TESTS_HARNESS_SUPERVISOR_H
#define WORDLIST_TESTS_HARNESS_SUPERVISOR_H

#include "harness.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace harness::supervision {

// What a run asks of seccomp.
struct Plan {
    std::vector<Refusal> refused;
    std::optional<Child::ShortWrite> shortWrite;
    Fd stream; // this process's copy of the stream that shortWrite writes on
    std::optional<Child::FailingClose> failingClose;
    bool watchWrites = false;
    bool watchFiles = false;
};

// What the supervisor saw: Result's fields of the same names.
struct Seen {
    std::vector<std::string> outAttempts;
    std::vector<std::string> errAttempts;
    std::vector<std::string> fileCalls;
};

class Supervisor {
public:
    explicit Supervisor(Plan plan);
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;
    Supervisor(Supervisor&&) = delete;
    Supervisor& operator=(Supervisor&&) = delete;
    ~Supervisor();

    // The child's end of the socket that the listener comes over, or -1.
    [[nodiscard]] int childEnd() const;
    // In the forked child, once its streams are set: installs the filter,
    // where the plan has one, and hands its listener to this process over
    // control, the child's end as the child has it. Makes only
    // async-signal-safe calls; false, with errno, where one fails.
    [[nodiscard]] bool install(int control) const;
    // In this process, once the child is forked: takes the listener, or
    // nothing where the child failed before it could pass one.
    void started();
    // The descriptor on which the child's calls arrive, or -1.
    [[nodiscard]] int listener() const;
    // Answers one call that has arrived. Returns nullptr, or the step that
    // failed, with errno set; it never throws, as the child still runs.
    const char* answer();
    // Lets go of the listener and the stream, once the child has ended.
    void ended();
    [[nodiscard]] const Seen& seen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The probes of kSeccomp and kSupervision: why filters cannot be installed,
// or calls supervised, here, or "".
std::string filtersUnavailable();
std::string supervisionUnavailable();

} // namespace harness::supervision

#endif
