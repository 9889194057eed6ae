// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// How a run ended and what it wrote, in words.

#include "harness.h"

#include "calls.h"

#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>

namespace harness {

namespace {

// The bytes as a C string literal, cut after limit bytes: no byte of them
// begins a line where they are printed.
std::string quoted(const std::string& bytes)
{
    // The limit counts bytes read, not characters written: 300 bytes of 0x01 still give 1200
    // characters, as each becomes a four-character escape.
    constexpr std::size_t limit = 300;
    std::string text = "\"";
    for (const char c : bytes.substr(0, limit)) {
        // Plain char may be signed. Without the cast a UTF-8 byte such as 0xC3 would be negative,
        // compare below 0x20 and be escaped instead of passed on.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            text += "\\n";
        } else if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            // Sixteen digits and the literal's closing null make 17. The byte 0x1b takes the
            // digits at 1 and 11 and reads \x1b.
            constexpr std::array<char, 17> hex = {"0123456789abcdef"};
            text += "\\x";
            text += hex.at(byte >> 4U);
            text += hex.at(byte & 0xfU);
        } else {
            text += c; // UTF-8 stays readable
        }
    }
    text += '"';
    // The dots stand after the closing quote, so they cannot be taken for bytes of the data.
    if (bytes.size() > limit) {
        text += "...";
    }
    return text;
}

// Each write is quoted on its own, so that two writes "a" "b" can be told from one write "ab".
void describeWrites(std::ostream& os, const char* name, const std::vector<std::string>& writes)
{
    os << "\n  " << name << ": " << writes.size() << (writes.size() == 1 ? " write" : " writes");
    for (const std::string& write : writes) {
        os << ' ' << quoted(write);
    }
}

void describeStream(std::ostream& os, const char* name, const std::string& bytes,
                    const std::vector<std::string>& writes)
{
    // Recorded writes are shown in place of the joined bytes. Without them the count is of the
    // whole stream, even where the quoted text is cut.
    if (writes.empty()) {
        os << "\n  " << name << ": " << bytes.size() << " bytes " << quoted(bytes);
    } else {
        describeWrites(os, name, writes);
    }
}

} // namespace

Outcome exitedWith(int status)
{
    return {Outcome::Kind::Exited, status};
}

Outcome killedBy(int signal)
{
    return {Outcome::Kind::Killed, signal};
}

Outcome hung()
{
    // There is no number to report here; the fixed 0 is never printed as part of the words.
    return {Outcome::Kind::Hung, 0};
}

Outcome flooded()
{
    return {Outcome::Kind::Flooded, 0};
}

Outcome notStarted(int error)
{
    return {Outcome::Kind::NotStarted, error};
}

Outcome fromWaitStatus(int status)
{
    // The status must be that of a child that has ended, since whatever is not an exit is read as
    // death by a signal. On Linux 0x300 gives exitedWith(3) and 13 gives killedBy(13).
    if (WIFEXITED(status)) {
        return exitedWith(WEXITSTATUS(status));
    }
    return killedBy(WTERMSIG(status));
}

std::ostream& operator<<(std::ostream& os, Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::Exited:
        return os << "exited";
    case Outcome::Kind::Killed:
        return os << "killed";
    case Outcome::Kind::Hung:
        return os << "hung";
    case Outcome::Kind::Flooded:
        return os << "flooded";
    case Outcome::Kind::NotStarted:
        return os << "not started";
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new kind has no case.
    return os << "unknown kind " << static_cast<int>(kind);
}

std::ostream& operator<<(std::ostream& os, const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::Kind::Exited:
        return os << "exited with status " << outcome.code;
    case Outcome::Kind::Killed:
        return os << "killed by signal " << outcome.code << " (" << ::strsignal(outcome.code)
                  << ")"; // NOLINT(concurrency-mt-unsafe)
    case Outcome::Kind::Hung:
        return os << "hung: still running at the deadline";
    case Outcome::Kind::Flooded:
        return os << "flooded: wrote more than the cap";
    case Outcome::Kind::NotStarted:
        return os << "not started: "
                  << std::strerror(outcome.code); // NOLINT(concurrency-mt-unsafe)
    }
    return os << outcome.kind;
}

std::ostream& operator<<(std::ostream& os, const Call& call)
{
    const std::string name = calls::name(call.number);
    // Another ABI numbers its calls differently, so the x86_64 name found for the number would
    // mislead and is not printed. The base is set back to decimal because std::hex stays in force
    // on the stream.
    if (!call.native) {
        os << "a call of another ABI than x86_64's, number 0x" << std::hex << call.number
           << std::dec;
    } else if (name.empty()) {
        os << "syscall " << call.number;
    } else {
        os << name;
    }
    // As many arguments as up to the last that is not 0.
    std::size_t count = call.args.size();
    // Zeros between other arguments are kept; only those at the end go, and a call whose arguments
    // are all 0 prints as "()".
    while (count > 0 && call.args.at(count - 1) == 0) {
        --count;
    }
    // -1 equals no index in the loop below, so no argument of a foreign call is shown as a path.
    const int pathAt = call.native ? calls::pathAt(call.number) : -1;
    const bool bytesAt1 = call.native && call.number == SYS_write;
    os << '(';
    // A write shows its three arguments even when the last are 0: {1, 0, 0} counts as one argument
    // above, yet prints as write(1, "", 0).
    for (std::size_t i = 0; i < std::max<std::size_t>(count, bytesAt1 ? 3 : 0); ++i) {
        os << (i == 0 ? "" : ", ");
        if ((bytesAt1 && i == 1) || static_cast<int>(i) == pathAt) {
            os << quoted(call.text);
        } else if (call.args.at(i) < 4096) {
            os << call.args.at(i);
        } else {
            os << "0x" << std::hex << call.args.at(i) << std::dec;
        }
    }
    os << ')';
    if (!call.answered.empty()) {
        os << " = " << call.answered;
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const Result& result)
{
    os << result.outcome;
    describeStream(os, "stdout", result.out, result.outWrites);
    describeStream(os, "stderr", result.err, result.errWrites);
    if (!result.outAttempts.empty()) {
        describeWrites(os, "tried on stdout", result.outAttempts);
    }
    if (!result.errAttempts.empty()) {
        describeWrites(os, "tried on stderr", result.errAttempts);
    }
    if (!result.calls.empty()) {
        os << "\n  " << result.calls.size() << " calls, of which the last: " << result.calls.back();
    }
    if (!result.changed.empty()) {
        os << "\n  the streams changed: " << result.changed;
    }
    if (!result.log.empty()) {
        constexpr std::size_t limit = 8000;
        os << "\n  the log:";
        // The log is not escaped but split into lines, each behind a bar, so that none begins a
        // line of the report. A newline at the very end adds no empty line.
        std::istringstream log(result.log.substr(0, limit));
        for (std::string line; std::getline(log, line);) {
            os << "\n    | " << line;
        }
    }
    return os;
}

} // namespace harness
