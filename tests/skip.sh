#!/bin/sh
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The one rule by which a test that cannot run here says so, which the
# cases (harness/prerequisites.cpp), the checks in shell (cmake/checks.sh)
# and the checks in CMake (runcmake/RunCMake.cmake) all ask:
#   tests/skip.sh NAME REASON
# NAME names what the test needs, in lower case, digits and -; REASON says
# what its probe found: whether the host lacks it, or the build under test
# lacks it by design. Where WORDLIST_EXPECTED_SKIPS is unset, or lists NAME
# among its words, it prints
#   SKIPPED: needs NAME: REASON
# and exits 0: the test is skipped. Where it is set and does not, as CI sets
# it to what CI's host may lack, it prints
#   FAILED: needs NAME: REASON; WORDLIST_EXPECTED_SKIPS does not list it
# and exits 1: the test fails. REASON's line feeds become spaces.
set -eu
if [ $# -ne 2 ] || ! printf '%s\n' "$1" | grep -qx '[a-z0-9][a-z0-9]*\(-[a-z0-9][a-z0-9]*\)*'; then
    echo "usage: tests/skip.sh NAME REASON, with a NAME of lower case, digits and -" >&2
    exit 2
fi
reason=$(printf '%s' "$2" | tr '\n' ' ')
if [ -n "${WORDLIST_EXPECTED_SKIPS+set}" ]; then
    set -f
    for name in $WORDLIST_EXPECTED_SKIPS; do
        if [ "$name" = "$1" ]; then
            echo "SKIPPED: needs $1: $reason"
            exit 0
        fi
    done
    echo "FAILED: needs $1: $reason; WORDLIST_EXPECTED_SKIPS does not list it"
    exit 1
fi
echo "SKIPPED: needs $1: $reason"
