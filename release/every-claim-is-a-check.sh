#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The check every-release-claim-is-a-check: each claim that a script here
# defines, a function claim_NAME as its source shows it, is a check of the
# build in BUILD, named for it: NAME with - for _, after a prefix or before
# /BUILD, or both. It asks CTest, for the configuration that WORDLIST_CONFIG
# names where that is set and not empty.
# Usage: release/every-claim-is-a-check.sh BUILD
set -Eeuo pipefail
(($# == 1)) || { echo "usage: release/every-claim-is-a-check.sh BUILD" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
config=()
[[ -z ${WORDLIST_CONFIG-} ]] || config=(-C "$WORDLIST_CONFIG")
checks=$(ctest --test-dir "$1" "${config[@]}" -N -L '^check$' | sed -n 's/^ *Test *#[0-9]*: //p')
claims=0
while IFS= read -r line; do
    script=${line%%:*}
    name=${line#*:claim_}
    name=${name%%(*}
    name=${name//_/-}
    if ! grep -q -E "(^|-)$name(/[A-Za-z-]+)?$" <<<"$checks"; then
        echo "every-release-claim-is-a-check: claim_${name//-/_} of $script is no check of $1" >&2
        exit 1
    fi
    claims=$((claims + 1))
done < <(cd "$here" && grep -o -E '^claim_[a-z0-9_]+[[:space:]]*\(\)' -- *.sh)
((claims > 0)) || { echo "every-release-claim-is-a-check: no claims in $here" >&2; exit 1; }
echo "the $claims claims of release/*.sh: each is a check"
