#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs the README's quick start in the source tree DIR as a user would: its
# two commands, each as typed, one after the other. The first builds and
# runs the program, and must end with the line; the second builds and runs
# the tests.
# Usage: tests/docs/quick-start.sh DIR
set -Eeuo pipefail
(($# == 1)) || { echo "usage: tests/docs/quick-start.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$1"
mapfile -t commands < <("$here/doc-block.sh" README.md "Quick start")
((${#commands[@]} == 2)) ||
    { echo "quick-start: the README's quick start holds ${#commands[@]} commands, not 2" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for i in 0 1; do
    echo "+ ${commands[i]}"
    if ! timeout 1800 bash -c "${commands[i]}" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        # What each skip that WORDLIST_EXPECTED_SKIPS does not allow needs, once.
        grep -o 'FAILED: needs [a-z0-9-]*' "$log" | sort -u >&2 || true
        echo "quick-start: failed in $PWD: ${commands[i]}" >&2
        exit 1
    fi
    tail -n 1 "$log"
done
# Byte for byte: $(...) would drop the line feed, and any after it.
if ! timeout 10 build/release/wordlist | cmp -s - "$here/../cases/line.txt"; then
    echo "quick-start: build/release/wordlist does not print the line" >&2
    exit 1
fi
