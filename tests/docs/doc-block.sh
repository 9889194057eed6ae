#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Prints the first sh block under the heading HEADING of the Markdown file
# FILE, as it stands, and fails where there is none: what the checks run of
# the commands that the docs show.
# Usage: tests/docs/doc-block.sh FILE HEADING
set -Eeuo pipefail
(($# == 2)) || { echo "usage: tests/docs/doc-block.sh FILE HEADING" >&2; exit 2; }
block=$(awk -v heading="$2" '
    /^#+ / { under = substr($0, index($0, " ") + 1) == heading; next }
    under && !inside && $0 == "```sh" { inside = 1; next }
    inside && $0 == "```" { exit }
    inside { print }' "$1")
[[ -n $block ]] || { echo "doc-block: $1 has no sh block under the heading \"$2\"" >&2; exit 1; }
printf '%s\n' "$block"
