#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Prints the Nth block (default: the first) of the language LANGUAGE
# (default: sh) under the heading HEADING of the Markdown file FILE, as it
# stands, and fails where there is none: what the checks run of the
# commands, and build of the files, that the docs show.
# Usage: tests/docs/doc-block.sh FILE HEADING [LANGUAGE [N]]
set -Eeuo pipefail
(($# >= 2 && $# <= 4)) || { echo "usage: tests/docs/doc-block.sh FILE HEADING [LANGUAGE [N]]" >&2; exit 2; }
language=${3:-sh} nth=${4:-1}
[[ $nth =~ ^[1-9][0-9]*$ ]] || { echo "doc-block: N must be a positive whole number, not '$nth'" >&2; exit 2; }
block=$(awk -v heading="$2" -v fence="\`\`\`$language" -v nth="$nth" '
    # A line in a block of any language is no heading.
    !fenced && /^#+ / { under = substr($0, index($0, " ") + 1) == heading; next }
    !fenced && /^```/ { fenced = 1; mine = under && $0 == fence; seen += mine; next }
    fenced && $0 == "```" { fenced = 0; if (mine && seen == nth) exit; next }
    fenced && mine && seen == nth { print }' "$1")
[[ -n $block ]] ||
    { echo "doc-block: $1 has no $language block $nth under the heading \"$2\"" >&2; exit 1; }
printf '%s\n' "$block"
