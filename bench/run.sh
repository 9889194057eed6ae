#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Start-up cost of built wordlist binaries, measured side by side in one run
# with /bin/echo printing the same line and with a floor: a static C program
# whose whole work is one write(2) of the same 22 bytes. Each is timed as a cp
# copy, made the same way for all. It prints, for each:
#   - user-space instructions from start to exit (valgrind --tool=callgrind),
#     which repeat exactly for the same binary and environment; valgrind
#     adds its own variables to that environment (see bench/README.md);
#   - the median wall time of one run over ROUNDS interleaved rounds
#     (each wordlist, echo, floor, then again), so that drift falls on all;
#   - peak resident memory (/usr/bin/time -f %M), the median of 5 runs;
# with the ratios to the floor and to echo, and the start-up targets, which
# the first WORDLIST is held to. It takes any number of WORDLISTs.
# Every program runs with stdout on /dev/null and the same environment, which
# holds only LANG=C.UTF-8: a user's shell has a locale, as every Debian
# system has that one; echo honours it, the other programs never look.
# Usage: bench/run.sh [-n ROUNDS] [WORDLIST...]
#        (default: -n 400 build/release/wordlist)
set -Eeuo pipefail
step="start"
# Said once, by the script itself rather than by each subshell on the way.
trap '[[ $BASHPID != "$$" ]] || echo "bench: FAILED in step: $step: $BASH_COMMAND" >&2' ERR
fail() { # MESSAGE
    echo "bench: FAILED in step: $step: $1" >&2
    exit 1
}

rounds=400
if [[ ${1-} == -n ]]; then
    rounds=${2:?usage: bench/run.sh [-n ROUNDS] [WORDLIST...]}
    shift 2
fi
[[ $rounds =~ ^[1-9][0-9]*$ ]] || fail "ROUNDS must be a positive whole number, not '$rounds'"
(($# > 0)) || set -- build/release/wordlist
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
environment=(env -i LANG=C.UTF-8)
step="find the tools"
valgrind=$(command -v valgrind) || fail "no valgrind on PATH"
[[ -x /usr/bin/time ]] || fail "no /usr/bin/time (Debian: time)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step="build the floor and the timer"
cc -O2 -static -o "$work/floor.out" "$here/floor.c"
cc -O2 -o "$work/walltime" "$here/walltime.c"

# Every program timed is a cp copy, made the same way: a file just written by
# the linker starts measurably slower than a copy of its bytes, and an
# installed binary is a copy. The copies' paths have the same length.
names=()
commands=()
step="copy the programs"
for wordlist in "$@" /bin/echo "$work/floor.out"; do
    copy=$(printf '%s/%03d' "$work" ${#commands[@]})
    cp -- "$wordlist" "$copy"
    names+=("$wordlist")
    commands+=("$copy")
done
names[-2]="echo"
names[-1]=floor
count=${#names[@]}
echo_=$((count - 2))
floor=$((count - 1))

step="check that each wordlist prints the line"
for ((i = 0; i < echo_; ++i)); do
    line=$("${environment[@]}" "${commands[i]}")
    [[ $line == "$(<"$here/../tests/cases/line.txt")" ]] || fail "${names[i]} does not print the line"
done

command_of() { # INDEX: sets run to that program and its arguments
    run=("${commands[$1]}")
    if (($1 == echo_)); then
        run+=("four," "three," "two," "one")
    fi
}

declare -a ir rss
for ((i = 0; i < count; ++i)); do
    command_of "$i"
    step="count the instructions of ${names[i]}"
    log="$work/callgrind.log"
    if ! "${environment[@]}" "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null \
            --log-file="$log" "${run[@]}" >/dev/null; then
        [[ ! -s $log ]] || cat "$log" >&2
        fail "valgrind failed; its messages are above"
    fi
    ir[i]=$(sed -n 's/.*Collected : //p' "$log")
    [[ ${ir[i]} =~ ^[0-9]+$ ]] || fail "no instruction count in valgrind's log"

    step="measure the peak memory of ${names[i]}"
    for _ in 1 2 3 4 5; do
        "${environment[@]}" /usr/bin/time -f %M -o "$work/rss" "${run[@]}" >/dev/null
        cat "$work/rss"
    done >"$work/rss-runs"
    rss[i]=$(sort -n "$work/rss-runs" | sed -n 3p)
done

step="time $rounds interleaved rounds"
# The machine's load, which the wall times move with: the mean of the last
# minute's count of runnable tasks.
load=$(cut -d ' ' -f 1 /proc/loadavg)
arguments=()
for ((i = 0; i < count; ++i)); do
    command_of "$i"
    ((i == 0)) || arguments+=(--)
    arguments+=("${run[@]}")
done
times=$("${environment[@]}" "$work/walltime" "$rounds" "${arguments[@]}")
mapfile -t wall <<<"$times"
((${#wall[@]} == count)) || fail "walltime printed ${#wall[@]} times for $count programs"

step="report"
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | sed -n 1p)
echo "($(uname -m), ${cpu:-an unnamed CPU}, $(nproc) cores, load average $load as the timing began," \
    "$rounds interleaved rounds)"
echo
width=0
for name in "${names[@]}"; do
    ((${#name} <= width)) || width=${#name}
done
printf '%-*s %13s %7s %7s   %9s %7s %7s   %12s\n' "$width" \
    "" instructions xfloor xecho "wall (us)" xfloor xecho "peak RSS KiB"
for ((i = 0; i < count; ++i)); do
    awk -v width="$width" -v n="${names[i]}" -v ir="${ir[i]}" -v irf="${ir[floor]}" -v ire="${ir[echo_]}" \
        -v w="${wall[i]}" -v wf="${wall[floor]}" -v we="${wall[echo_]}" -v r="${rss[i]}" 'BEGIN {
        printf "%-*s %13d %7.2f %7.2f   %9.1f %7.2f %7.2f   %12d\n",
               width, n, ir, ir / irf, ir / ire, w, w / wf, w / we, r }'
done
echo
awk -v n="${names[0]}" -v ir="${ir[0]}" -v ire="${ir[echo_]}" -v w="${wall[0]}" \
    -v we="${wall[echo_]}" -v wf="${wall[floor]}" -v r="${rss[0]}" -v re="${rss[echo_]}" '
    function verdict(ok) { return ok ? "met" : "NOT MET" }
    BEGIN {
        print "targets, for " n ":"
        printf "  instructions <= 0.35 x echo   %5.2f   %s\n", ir / ire, verdict(ir <= 0.35 * ire)
        printf "  median wall  <= 0.75 x echo   %5.2f   %s\n", w / we, verdict(w <= 0.75 * we)
        printf "  median wall  <= 1.10 x floor  %5.2f   %s\n", w / wf, verdict(w <= 1.1 * wf)
        printf "  peak RSS     <= echo          %5.2f   %s\n", r / re, verdict(r <= re)
    }'
