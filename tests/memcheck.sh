#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs a built program under valgrind's memcheck along each way a run can end:
# the line written; write errors on a full device, a closed stdout, a broken
# pipe and over the file-size limit, with SIGPIPE and SIGXFSZ at their
# defaults and ignored; stderr unwritable too; and the free store exhausted
# at each node and after them. The first run that ends otherwise, or with a
# memory error, stops the check and is named. The list nodes are never
# released, so leaks do not count.
# Usage: tests/memcheck.sh WORDLIST FAILING_NEW
#   the program and its build with the failing operator new, both linked
#   dynamically and without sanitizers
set -Eeuo pipefail
trap '[[ $BASHPID != "$$" ]] || echo "memcheck: FAILED: $BASH_COMMAND (line $LINENO)" >&2' ERR
wordlist=${1:?usage: tests/memcheck.sh WORDLIST FAILING_NEW}
failing_new=${2:?usage: tests/memcheck.sh WORDLIST FAILING_NEW}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log
exec 8>&2 # the check's own messages, wherever a run sends its stderr

# valgrind reports on fd 9, which each run opens on the log, so that it takes
# none of the standard descriptors. nouserintercepts leaves the tests' own
# operator new in place.
memcheck=(valgrind --error-exitcode=99 --leak-check=no
          --soname-synonyms=somalloc=nouserintercepts --log-fd=9)

# expect STATUS WHAT PROGRAM [COMMAND...]: runs PROGRAM under memcheck, by way
# of COMMAND where one is given, with the caller's redirections and
# environment, and stops the check unless it ends with STATUS.
expect() {
    local wanted=$1 what=$2 program=$3 status=0
    shift 3
    "$@" "${memcheck[@]}" "$program" 9>"$log" || status=$?
    if ((status != wanted)); then
        echo "memcheck: FAILED: $what: exit status $status, expected $wanted" >&8
        cat "$log" >&8
        exit 1
    fi
}

expect 0 "line written" "$wordlist" >/dev/null
expect 1 "stdout full" "$wordlist" >/dev/full 2>/dev/null
expect 1 "stdout closed" "$wordlist" >&- 2>/dev/null
expect 1 "stdout full, stderr closed" "$wordlist" >/dev/full 2>&-
expect 1 "stdout full, stderr full" "$wordlist" >/dev/full 2>/dev/full

# A pipe with no reader: the FIFO is opened for writing while a reader holds
# it, and that reader then closed.
mkfifo "$work/fifo"
# shellcheck disable=SC2094 # both ends of one FIFO are opened on purpose
exec {reader}<>"$work/fifo" {writer}>"$work/fifo" {reader}<&-
expect 141 "broken pipe, killed by SIGPIPE" "$wordlist" 1>&"$writer" 2>/dev/null
expect 1 "broken pipe, SIGPIPE ignored" "$wordlist" env --ignore-signal=PIPE \
    1>&"$writer" 2>/dev/null
exec {writer}>&-

# A file already at the file-size limit, 64 KiB, which leaves room for
# valgrind's own log; no core file is written.
head -c 65536 /dev/zero >"$work/at-limit"
at_limit=(prlimit --fsize=65536 --core=0)
expect 153 "file-size limit, killed by SIGXFSZ" "$wordlist" "${at_limit[@]}" \
    >>"$work/at-limit" 2>/dev/null
expect 1 "file-size limit, SIGXFSZ ignored" "$wordlist" "${at_limit[@]}" env --ignore-signal=XFSZ \
    >>"$work/at-limit" 2>/dev/null
for call in 1 2 3 4; do
    WORDLIST_FAIL_NEW=$call expect 1 "free store exhausted at node $call" \
        "$failing_new" >/dev/null 2>&1
done
WORDLIST_FAIL_NEW=5 expect 1 "stdout full, free store exhausted after the nodes" \
    "$failing_new" >/dev/full 2>/dev/null
echo "memcheck: no memory errors"
