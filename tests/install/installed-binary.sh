#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# What a distribution's installed-package test does: the suite of the build
# in BUILD, run against the binary it installs into a directory of this
# run's own below STAGES, as a package would, by way of
# WORDLIST_TEST_BINARY. That binary is a distribution's: dynamically linked,
# with a program interpreter. The cases that need the build's failing
# allocator skip, saying so; and the setting takes effect: with another
# binary, the suite fails. WORDLIST_TEST is the cases' test binary. It
# installs and runs the configuration that WORDLIST_CONFIG names, where that
# is set and not empty.
# Usage: tests/install/installed-binary.sh BUILD STAGES WORDLIST_TEST
set -Eeuo pipefail
(($# == 3)) || {
    echo "usage: tests/install/installed-binary.sh BUILD STAGES WORDLIST_TEST" >&2
    exit 2
}
build=$1
cases=$3
install=() test=()
if [[ -n ${WORDLIST_CONFIG-} ]]; then
    install=(--config "$WORDLIST_CONFIG") test=(-C "$WORDLIST_CONFIG")
fi
ctest() { command ctest --test-dir "$build" "${test[@]}" --no-tests=error "$@"; }
mkdir -p "$2"
stage=$(mktemp -d "$2/run-XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" "${install[@]}" --prefix /usr >/dev/null
installed=$stage/usr/bin/wordlist
readelf --file-header "$installed" | grep -E 'Type: +DYN'
readelf --program-headers "$installed" | grep -F 'Requesting program interpreter'

# The suite alone: this check is one of the build's tests too. Its cases that
# need the program built here may skip, where others may not.
if [[ -v WORDLIST_EXPECTED_SKIPS ]]; then
    export WORDLIST_EXPECTED_SKIPS="$WORDLIST_EXPECTED_SKIPS built-program"
fi
WORDLIST_TEST_BINARY=$installed ctest -L '^suite$' --output-on-failure | tee "$stage/suite.log"
if ! grep -q -E 'OutOfMemoryAtNode.*Skipped' "$stage/suite.log"; then
    echo "installed-binary: the failing-allocator cases did not skip" >&2
    exit 1
fi
WORDLIST_TEST_BINARY=$installed "$cases" --gtest_filter='Diagnostics/OutOfMemoryAtNode.*/1' |
    grep -F "WORDLIST_TEST_BINARY=$installed"

if WORDLIST_TEST_BINARY=/bin/true ctest -L '^suite$' -R TheLine >"$stage/true.log" 2>&1; then
    echo "installed-binary: the suite passed /bin/true for wordlist" >&2
    exit 1
fi
grep -E 'tests failed' "$stage/true.log"
echo "with WORDLIST_TEST_BINARY=/bin/true, the suite fails, as it should"
