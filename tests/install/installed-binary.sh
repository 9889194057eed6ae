#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# What a distribution's installed-package test does: the suite of the build
# in BUILD, run against the binary it installs into STAGE, as a package
# would, by way of WORDLIST_TEST_BINARY. That binary is a distribution's:
# dynamically linked, with a program interpreter. The cases that need the
# build's failing allocator skip, saying so; and the setting takes effect:
# with another binary, the suite fails. WORDLIST_TEST is the cases' test
# binary.
# Usage: tests/install/installed-binary.sh BUILD STAGE WORDLIST_TEST
set -Eeuo pipefail
(($# == 3)) || {
    echo "usage: tests/install/installed-binary.sh BUILD STAGE WORDLIST_TEST" >&2
    exit 2
}
build=$1
stage=$2
cases=$3
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
installed=$stage/usr/bin/wordlist
readelf --file-header "$installed" | grep -E 'Type: +DYN'
readelf --program-headers "$installed" | grep -F 'Requesting program interpreter'

# The suite alone: this check is one of the build's tests too.
WORDLIST_TEST_BINARY=$installed ctest --test-dir "$build" -L '^suite$' --output-on-failure \
    | tee "$stage/suite.log"
if ! grep -q -E 'ExhaustedAtNode.*Skipped' "$stage/suite.log"; then
    echo "installed-binary: the failing-allocator cases did not skip" >&2
    exit 1
fi
WORDLIST_TEST_BINARY=$installed "$cases" --gtest_filter='Nodes/ExhaustedAtNode.*/1' |
    grep -F "WORDLIST_TEST_BINARY=$installed"

if WORDLIST_TEST_BINARY=/bin/true ctest --test-dir "$build" -L '^suite$' -R Line \
    >"$stage/true.log" 2>&1; then
    echo "installed-binary: the suite passed /bin/true for wordlist" >&2
    exit 1
fi
grep -E 'tests failed' "$stage/true.log"
echo "with WORDLIST_TEST_BINARY=/bin/true, the suite fails, as it should"
