#!/usr/bin/env bash
# Runs a built program under valgrind's memcheck along each way a run can end:
# the line written, each write error, and each failed allocation. A memory
# error fails the check; the list nodes are never released, so leaks do not.
# Usage: tests/memcheck.sh BUILD_DIR   (a build without sanitizers)
set -euo pipefail
build=${1:?usage: tests/memcheck.sh BUILD_DIR}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# valgrind reports on fd 9, which every run below opens on the log, so that
# it takes none of the standard descriptors. nouserintercepts leaves the
# tests' own operator new in place.
memcheck=(valgrind --error-exitcode=99 --leak-check=no
          --soname-synonyms=somalloc=nouserintercepts --log-fd=9)
failed=0
status=0

expect() { # STATUS WHAT: the last run must have ended with STATUS
    if [[ $status != "$1" ]]; then
        echo "memcheck: $2: exit status $status, expected $1" >&2
        cat "$log" >&2
        failed=1
    fi
    : >"$log"
    status=0
}

"${memcheck[@]}" "$build/wordlist" >/dev/null 9>>"$log" || status=$?
expect 0 "line written"
"${memcheck[@]}" "$build/wordlist" >/dev/full 2>/dev/null 9>>"$log" || status=$?
expect 1 "stdout full"
"${memcheck[@]}" "$build/wordlist" >&- 2>/dev/null 9>>"$log" || status=$?
expect 1 "stdout closed"
for call in 1 2 3 4; do
    WORDLIST_FAIL_NEW=$call "${memcheck[@]}" "$build/tests/wordlist_failing_new" \
        >/dev/null 2>&1 9>>"$log" || status=$?
    expect 1 "allocation $call fails"
done

if ((failed == 0)); then
    echo "memcheck: no memory errors"
fi
exit "$failed"
