// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "prerequisites.h"

#include "harness.h"
#include "supervisor.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace harness {

const std::string& Prerequisite::unmet() const
{
    // The optional tells "not probed yet" from "probed and met", which is an empty string. A probe
    // that throws leaves it unset, so the next call probes again.
    if (!why_) {
        why_ = probe_();
    }
    return *why_;
}

namespace {

std::string terminalUnavailable()
{
    try {
        // The terminal is a temporary, closed again at once: only whether it opens matters. An
        // exception other than std::system_error passes through to the caller.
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
    // Printing the whole result puts what the launcher wrote on stderr into the reason, beside how
    // it ended.
    std::ostringstream why;
    why << "a PID namespace cannot be had: " << result;
    return why.str();
}

std::string addressSpaceUnlimited()
{
    // The sense is inverted: a finite limit is what meets this prerequisite, so RLIM_INFINITY
    // gives the reason.
    return hardLimit(RLIMIT_AS) == RLIM_INFINITY
               ? "the hard address-space limit is unlimited: nothing lies above it"
               : "";
}

// The filters this process runs under, as /proc/self/status counts them.
std::string filteredByTheHost()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The colon keeps out other fields that begin with "Seccomp". Mode 0 is no seccomp, 1
        // strict mode and 2 a filter: "Seccomp: 2" gives the reason, while "Seccomp: 0" falls
        // through to "".
        if (line.rfind("Seccomp:", 0) == 0 && line.find_first_of("12") != std::string::npos) {
            return "this process runs under a seccomp filter of its host's (/proc/self/status: " +
                   line + "), which can refuse or kill a call before the supervisor sees it";
        }
    }
    return "";
}

std::string addressSanitized()
{
    return kAddressSanitizer ? "by design of this build, the tests, and the program, are built "
                               "with AddressSanitizer"
                             : "";
}

// What the skip rule, tests/skip.sh, says of a case that needs name, unmet
// for why: asked once for each.
Unmet askTheRule(const std::string& name, const std::string& why)
{
    // The key holds the reason too, so one name with two reasons is asked about twice. A verdict
    // is stored only at the end: after a throw, the next call runs the script again.
    static std::map<std::pair<std::string, std::string>, Unmet> asked;
    if (const auto found = asked.find({name, why}); found != asked.end()) {
        return found->second;
    }
    Child rule;
    rule.program = "sh";
    rule.argv = {"sh", WORDLIST_SKIP_PATH, name, why};
    for (const char* variable : {"PATH", "WORDLIST_EXPECTED_SKIPS"}) {
        // The rule sees no variable but these two, and one that is unset here stays unset there
        // instead of becoming empty.
        if (const char* value = std::getenv(variable)) { // NOLINT(concurrency-mt-unsafe)
            rule.env.push_back(std::string(variable) + "=" + value);
        }
    }
    rule.out = Sink::pipe();
    rule.err = Sink::pipe();
    const Result said = rule.run();
    const std::string line = said.out.substr(0, said.out.find('\n'));
    const std::string skipped = "SKIPPED: ";
    const std::string failed = "FAILED: ";
    Unmet verdict;
    verdict.said = line;
    // Exit status and prefix must agree. Status 0 with "SKIPPED: needs x: y" gives the reason
    // "needs x: y"; status 0 with no output matches neither branch and throws, so a broken script
    // cannot pass for a skip.
    if (said.outcome == exitedWith(0) && line.rfind(skipped, 0) == 0) {
        verdict.reason = line.substr(skipped.size());
    } else if (said.outcome == exitedWith(1) && line.rfind(failed, 0) == 0) {
        // The reason is filled in here too, because Unmet converts to true only where it is not
        // empty.
        verdict.reason = "needs " + name + ": " + why;
        verdict.expected = false;
    } else {
        std::ostringstream wrong;
        wrong << "the skip rule " << WORDLIST_SKIP_PATH << " could not be asked: " << said;
        throw std::runtime_error(wrong.str());
    }
    return asked.emplace(std::make_pair(name, why), verdict).first->second;
}

} // namespace

// Construction stores just a name and a function pointer. No probe may run during static
// initialisation: pidNamespaceUnavailable reads kPidNamespaceLauncher, which is initialised after
// these.
const Prerequisite kPseudoTerminal{"pseudo-terminal", terminalUnavailable};
const Prerequisite kSupervision{"supervision", supervision::supervisionUnavailable};
const Prerequisite kPidNamespace{"pid-namespace", pidNamespaceUnavailable};
const Prerequisite kNoFilterOfTheHosts{"no-filter-of-the-hosts", filteredByTheHost};
const Prerequisite kFiniteAddressSpaceLimit{"finite-address-space-limit", addressSpaceUnlimited};
const Prerequisite kNoAddressSanitizer{"no-address-sanitizer", addressSanitized};

const std::vector<std::string> kPidNamespaceLauncher = {"unshare", "--user", "--pid", "--fork",
                                                        "--kill-child"};

const Prerequisite* firstUnmet(const Needs& needs)
{
    // The search stops at the first unmet entry, so the order of needs decides which is named, and
    // later ones are not probed.
    const auto found = std::find_if(needs.begin(), needs.end(), [](const Prerequisite* each) {
        return !each->unmet().empty();
    });
    return found == needs.end() ? nullptr : *found;
}

Unmet unmet(const Needs& needs)
{
    const Prerequisite* missing = firstUnmet(needs);
    return missing == nullptr ? Unmet{} : askTheRule(missing->name(), missing->unmet());
}

std::string skipping(const Unmet& unmet, const char* file, int line)
{
    if (!unmet.expected) {
        // This failure is not fatal: control goes on to return the reason, with which
        // HARNESS_REQUIRE then leaves the test.
        ADD_FAILURE_AT(file, line) << unmet.said;
    }
    return unmet.reason;
}

} // namespace harness
