#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Prints the first block of the language LANGUAGE (default: sh) under the
# heading HEADING of the Markdown file FILE, as it stands, and fails where
# there is none: what the checks run of the commands, and build of the
# files, that the docs show.
# Usage: tests/docs/doc-block.sh FILE HEADING [LANGUAGE]
set -Eeuo pipefail
(($# == 2 || $# == 3)) || { echo "usage: tests/docs/doc-block.sh FILE HEADING [LANGUAGE]" >&2; exit 2; }
language=${3:-sh}
block=$(awk -v heading="$2" -v fence="\`\`\`$language" '
    /^#+ / { under = substr($0, index($0, " ") + 1) == heading; next }
    under && !inside && $0 == fence { inside = 1; next }
    inside && $0 == "```" { exit }
    inside { print }' "$1")
[[ -n $block ]] ||
    { echo "doc-block: $1 has no $language block under the heading \"$2\"" >&2; exit 1; }
printf '%s\n' "$block"
