#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Sourced by the checks in bash: how one says that it cannot run here, as
# cmake/checks.cmake describes.

# unmet NAME REASON: ends the check, which needs what NAME names, and cannot
# run here: REASON, what the probe for it found, says why, on one line. The
# check is skipped; but where WORDLIST_EXPECTED_SKIPS is set, and does not
# list NAME, it fails.
unmet() {
    if (($# != 2)) || [[ ! $1 =~ ^[a-z0-9]+(-[a-z0-9]+)*$ ]]; then
        echo "unmet: usage: unmet NAME REASON, with a NAME of lower case, digits and -: $*" >&2
        exit 2
    fi
    local reason=${2//$'\n'/ } expected=() name listed=0
    if [[ -v WORDLIST_EXPECTED_SKIPS ]]; then
        read -r -d '' -a expected <<<"$WORDLIST_EXPECTED_SKIPS" || true
        for name in "${expected[@]}"; do
            [[ $name != "$1" ]] || listed=1
        done
        if ((!listed)); then
            echo "${WORDLIST_CHECK:-${0##*/}}: FAILED: needs $1: $reason;" \
                "WORDLIST_EXPECTED_SKIPS does not list it" >&2
            exit 1
        fi
    fi
    echo "SKIPPED: needs $1: $reason"
    exit 0
}
