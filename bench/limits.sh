#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# What each built WORDLIST does under low limits, as STARTUP.md's tables give
# it, in Markdown, after a line that names the host:
#   - the address space (ulimit -v), in 8 KiB steps up to 8192 KiB: how each
#     run ends, for each range of limits where it ends the same way;
#   - the stack (ulimit -s), from 8 to 16 KiB: of RUNS runs at each
#     limit, with stdout on /dev/null and then on /dev/full, how many ran to
#     their end, rather than die by a signal;
#   - the file descriptors (ulimit -n), 0 to 8: how each run ends.
# Each run is the program exec'd by a shell that has set the limit, hard and
# soft, with stderr kept and stdin on /dev/null, in an environment of only
# LANG=C.UTF-8. A run that ends otherwise than as listed below is shown with
# its status and the first line of its stderr.
# Usage: bench/limits.sh [-n RUNS] [WORDLIST...]
#        (default: -n 100 build/plain/wordlist build/release/wordlist)
set -Eeuo pipefail
trap '[[ $BASHPID != "$$" ]] || echo "limits: FAILED: $BASH_COMMAND" >&2' ERR
fail() { echo "limits: $1" >&2; exit 1; }

runs=100
if [[ ${1-} == -n ]]; then
    runs=${2:?usage: bench/limits.sh [-n RUNS] [WORDLIST...]}
    shift 2
fi
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a positive whole number, not '$runs'"
(($# > 0)) || set -- build/plain/wordlist build/release/wordlist
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for wordlist in "$@"; do
    [[ -x $wordlist ]] || fail "no program $wordlist"
    env -i LANG=C.UTF-8 "$wordlist" </dev/null | cmp -s - "$here/../tests/cases/line.txt" ||
        fail "$wordlist does not print the line"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ending LIMIT-OPTION VALUE WORDLIST [STDOUT]: how one run ends, in words.
ending() {
    local status=0
    # shellcheck disable=SC2016 # the script is the child shell's
    env -i LANG=C.UTF-8 bash -c 'ulimit "$1" "$2" && exec "$3"' bash "$1" "$2" "$3" \
        <"/dev/null" >"${4:-$work/out}" 2>"$work/err" || status=$?
    if ((status > 128)); then
        echo "dies by SIG$(kill -l "$((status - 128))")"
    elif ((status == 126)) && grep -q '^bash: ' "$work/err"; then
        echo "the kernel refuses to start it: $(sed 's/.*: //;q' "$work/err")"
    elif ((status == 127)) && grep -q ' error while loading shared libraries: ' "$work/err"; then
        echo "the dynamic loader exits with status 127 and says why on stderr"
    elif ((status == 127)); then
        echo "exits with status 127: \`$(sed -n 1p "$work/err")\`"
    elif ((status == 1)) && [[ $(<"$work/err") == "wordlist: out of memory" ]]; then
        echo "\`wordlist: out of memory\`, status 1"
    elif ((status == 0)) && cmp -s "$work/out" "$here/../tests/cases/line.txt" && [[ ! -s $work/err ]]; then
        echo "the line"
    else
        echo "status $status: \`$(sed -n 1p "$work/err")\`"
    fi
}

# table HEADING UNIT LIMIT-OPTION WORDLIST VALUE...: a row for each range of
# the VALUEs, in order, whose runs end the same way.
table() {
    local heading=$1 unit=$2 option=$3 wordlist=$4 value i start=0 first last range
    shift 4
    local values=("$@") whats=()
    for value in "${values[@]}"; do
        whats+=("$(ending "$option" "$value" "$wordlist")")
    done
    echo
    echo "| $heading | what happens |"
    echo "|---|---|"
    for ((i = 1; i <= ${#values[@]}; ++i)); do
        if ((i < ${#values[@]})) && [[ ${whats[i]} == "${whats[start]}" ]]; then
            continue
        fi
        first=${values[start]} last=${values[i - 1]}
        if ((start == 0 && i == ${#values[@]})); then
            range="$first to $last$unit"
        elif ((start == 0)); then
            range="up to $last$unit"
        elif ((i == ${#values[@]})); then
            range="from $first$unit"
        elif [[ $first == "$last" ]]; then
            range="$first$unit"
        else
            range="$first to $last$unit"
        fi
        echo "| $range | ${whats[start]} |"
        start=$i
    done
}

# shellcheck source=/dev/null # the host's own
. /etc/os-release
echo "$PRETTY_NAME, $(ldd --version | sed -n '1s/.* //p' | sed 's/^/glibc /'), Linux $(uname -r)," \
    "$(sed -n 's/^model name[[:space:]]*: //p;T;q' /proc/cpuinfo), $(uname -m)"

steps=()
for ((kib = 8; kib <= 8192; kib += 8)); do
    steps+=("$kib")
done
for wordlist in "$@"; do
    echo
    echo "### $wordlist"
    table "address space (\`ulimit -v\`)" " KiB" -v "$wordlist" "${steps[@]}"
    table "descriptors (\`ulimit -n\`)" "" -n "$wordlist" 0 1 2 3 4 5 6 7 8
done

echo
echo "### the stack (\`ulimit -s\`): runs of $runs that ran to their end, stdout on /dev/null and /dev/full"
echo
printf '| limit |'
printf ' %s |' "$@"
echo
printf '|---|'
printf -- '---|%.0s' "$@"
echo
for ((kib = 8; kib <= 16; ++kib)); do
    printf '| %s KiB |' "$kib"
    for wordlist in "$@"; do
        counts=()
        for stdout in /dev/null /dev/full; do
            ended=0
            for ((i = 0; i < runs; ++i)); do
                what=$(ending -s "$kib" "$wordlist" "$stdout")
                [[ $what == "dies by SIG"* ]] || ended=$((ended + 1))
            done
            counts+=("$ended")
        done
        printf ' %s, %s |' "${counts[@]}"
    done
    echo
done
