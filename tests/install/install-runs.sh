#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The install test of the build in BUILD stages in a directory of its own
# below STAGES, and removes only that, so that runs at the same time leave
# each other alone: a stage of another run survives it, and four ctest runs
# of it at once, five times each, all pass. It runs in the configuration
# that WORDLIST_CONFIG names, where that is set and not empty.
# Usage: tests/install/install-runs.sh BUILD STAGES
set -Eeuo pipefail
(($# == 2)) || { echo "usage: tests/install/install-runs.sh BUILD STAGES" >&2; exit 2; }
build=$1
stages=$2
config=()
[[ -z ${WORDLIST_CONFIG-} ]] || config=(-C "$WORDLIST_CONFIG")
ctest() { command ctest --test-dir "$build" "${config[@]}" --no-tests=error "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A run in progress elsewhere, as a run that staged in a fixed directory
# would remove it.
mkdir -p "$stages/run-elsewhere"
touch "$stages/run-elsewhere/sentinel"
ctest -R '^install$' --output-on-failure >"$work/alone.log" ||
    { cat "$work/alone.log" >&2; exit 1; }
if [[ ! -e $stages/run-elsewhere/sentinel ]]; then
    echo "install-runs: the install test removed another run's stage" >&2
    exit 1
fi
rm -r "$stages/run-elsewhere"
echo "the install test left another run's stage alone"

pids=()
for run in 1 2 3 4; do
    ctest -R '^install$' --repeat until-fail:5 >"$work/$run.log" 2>&1 &
    pids+=($!)
done
failed=0
for run in "${!pids[@]}"; do
    wait "${pids[run]}" || { failed=1; cat "$work/$((run + 1)).log" >&2; }
done
if ((failed)); then
    echo "install-runs: install tests run at the same time failed" >&2
    exit 1
fi
echo "4 ctest runs of the install test at once, 5 times each: all passed"
