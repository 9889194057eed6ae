// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "prerequisites.h"

#include "harness.h"
#include "supervisor.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace harness {

const std::string& Prerequisite::unmet() const
{
    if (!why_) {
        why_ = probe_();
    }
    return *why_;
}

namespace {

std::string terminalUnavailable()
{
    try {
        openTerminal();
    } catch (const std::system_error& error) {
        return error.what();
    }
    return "";
}

std::string pidNamespaceUnavailable()
{
    Child child;
    child.program = "true";
    child.argv = {"true"};
    child.launcher = kPidNamespaceLauncher;
    child.env = sanitizerSettings();
    const Result result = child.run();
    if (result.outcome == exitedWith(0)) {
        return "";
    }
    std::ostringstream why;
    why << "a PID namespace cannot be had: " << result;
    return why.str();
}

std::string addressSpaceUnlimited()
{
    return hardLimit(RLIMIT_AS) == RLIM_INFINITY
               ? "the hard address-space limit is unlimited: nothing lies above it"
               : "";
}

std::string addressSanitized()
{
    return kAddressSanitizer ? "by design of this build, the tests, and the program, are built "
                               "with AddressSanitizer"
                             : "";
}

// Whether WORDLIST_EXPECTED_SKIPS allows the prerequisite name to be unmet.
bool expected(const std::string& name)
{
    static const std::optional<std::vector<std::string>> allowed =
        []() -> std::optional<std::vector<std::string>> {
        const char* list = std::getenv("WORDLIST_EXPECTED_SKIPS"); // NOLINT(concurrency-mt-unsafe)
        if (list == nullptr) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        std::istringstream words(list);
        for (std::string word; words >> word;) {
            names.push_back(word);
        }
        return names;
    }();
    return !allowed || std::find(allowed->begin(), allowed->end(), name) != allowed->end();
}

} // namespace

const Prerequisite kPseudoTerminal{"pseudo-terminal", terminalUnavailable};
const Prerequisite kSupervision{"supervision", supervision::supervisionUnavailable};
const Prerequisite kPidNamespace{"pid-namespace", pidNamespaceUnavailable};
const Prerequisite kFiniteAddressSpaceLimit{"finite-address-space-limit", addressSpaceUnlimited};
const Prerequisite kNoAddressSanitizer{"no-address-sanitizer", addressSanitized};

const std::vector<std::string> kPidNamespaceLauncher = {"unshare", "--user", "--pid", "--fork",
                                                        "--kill-child"};

Unmet unmet(const Needs& needs)
{
    for (const Prerequisite* prerequisite : needs) {
        if (const std::string& why = prerequisite->unmet(); !why.empty()) {
            return {std::string("needs ") + prerequisite->name() + ": " + why,
                    expected(prerequisite->name())};
        }
    }
    return {};
}

std::string skipping(const Unmet& unmet, const char* file, int line)
{
    if (!unmet.expected) {
        ADD_FAILURE_AT(file, line) << unmet.reason << "; WORDLIST_EXPECTED_SKIPS does not list it";
    }
    return unmet.reason;
}

} // namespace harness
