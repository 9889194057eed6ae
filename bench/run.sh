#!/usr/bin/env bash
# Start-up cost of a built wordlist, measured side by side in one run with
# /bin/echo printing the same line and with a floor: a static C program whose
# whole work is one write(2) of the same 22 bytes. It prints, for each:
#   - user-space instructions from start to exit (valgrind --tool=callgrind),
#     which repeat exactly for the same binary and environment;
#   - the median wall time of one run over RUNS interleaved rounds
#     (wordlist, echo, floor, wordlist, ...), so that drift falls on all alike;
#   - peak resident memory (/usr/bin/time -f %M), the median of 5 runs;
# with the ratios to the floor and to echo, and the start-up targets.
# Every program runs with stdout on /dev/null and the same environment, which
# holds only LANG=C.UTF-8: a user's shell has a locale, as every Debian
# system has that one; echo honours it, the other two never look.
# Usage: bench/run.sh [WORDLIST [RUNS]]   (default: build/wordlist 400)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wordlist=$(realpath "${1:-build/wordlist}")
runs=${2:-400}
environment=(env -i LANG=C.UTF-8)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -static -o "$work/floor" "$here/floor.c"
cc -O2 -o "$work/walltime" "$here/walltime.c"

if [[ $("${environment[@]}" "$wordlist") != "four, three, two, one" ]]; then
    echo "bench: $wordlist does not print the line" >&2
    exit 1
fi

names=(wordlist echo floor)
commands=("$wordlist" "/bin/echo four, three, two, one" "$work/floor")

instructions() { # COMMAND
    # shellcheck disable=SC2086 # the command splits into its words
    "${environment[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null $1 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

peak_rss() { # COMMAND: the median of 5 runs, in KiB
    for _ in 1 2 3 4 5; do
        # shellcheck disable=SC2086
        "${environment[@]}" /usr/bin/time -f %M $1 2>&1 >/dev/null
    done | sort -n | sed -n 3p
}

declare -a ir rss
for i in 0 1 2; do
    ir[i]=$(instructions "${commands[i]}")
    rss[i]=$(peak_rss "${commands[i]}")
done
mapfile -t wall < <("${environment[@]}" "$work/walltime" "$runs" "${commands[@]}")

echo "wordlist: $wordlist ($(uname -m), $(nproc) cores, $runs interleaved rounds)"
echo
printf '%-9s %13s %7s %7s   %9s %7s %7s   %12s\n' \
    "" instructions xfloor xecho "wall (us)" xfloor xecho "peak RSS KiB"
for i in 0 1 2; do
    awk -v n="${names[i]}" -v ir="${ir[i]}" -v irf="${ir[2]}" -v ire="${ir[1]}" \
        -v w="${wall[i]}" -v wf="${wall[2]}" -v we="${wall[1]}" -v r="${rss[i]}" 'BEGIN {
        printf "%-9s %13d %7.2f %7.2f   %9.1f %7.2f %7.2f   %12d\n",
               n, ir, ir / irf, ir / ire, w, w / wf, w / we, r }'
done
echo
awk -v ir="${ir[0]}" -v ire="${ir[1]}" -v w="${wall[0]}" -v we="${wall[1]}" -v wf="${wall[2]}" \
    -v r="${rss[0]}" -v re="${rss[1]}" 'function verdict(ok) { return ok ? "met" : "NOT MET" }
    BEGIN {
        print "targets:"
        printf "  instructions <= 0.35 x echo   %5.2f   %s\n", ir / ire, verdict(ir <= 0.35 * ire)
        printf "  median wall  <= 0.75 x echo   %5.2f   %s\n", w / we, verdict(w <= 0.75 * we)
        printf "  median wall  <= 1.20 x floor  %5.2f   %s\n", w / wf, verdict(w <= 1.2 * wf)
        printf "  peak RSS     <= echo          %5.2f   %s\n", r / re, verdict(r <= re)
    }'
