#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Sourced by the checks in bash: how one says that it cannot run here, as
# cmake/checks.cmake describes.

# unmet NAME REASON: ends the check, which needs what NAME names, and cannot
# run here, REASON says why: skipped, or failed, as the skip rule,
# tests/skip.sh, says.
unmet() {
    local line status=0
    line=$(sh "$(dirname "${BASH_SOURCE[0]}")/../tests/skip.sh" "$@") || status=$?
    case $status in
    0) echo "$line" ;;
    1) echo "${WORDLIST_CHECK:-${0##*/}}: $line" >&2 ;;
    *) echo "unmet: the skip rule could not be asked: exit status $status" >&2 ;;
    esac
    exit "$status"
}
