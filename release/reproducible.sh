#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The checks of the program built at two paths, a CTest test each. The
# first, builds, copies SOURCE twice below WORK and builds each of these at
# each copy, the plain builds with GENERATOR:
#   Release         the plain build in Release
#   RelWithDebInfo  in RelWithDebInfo, with WORDLIST_PREFIX_MAP
#   LTO             the same, with link-time optimisation
#   release         the release preset
#   unmapped        in RelWithDebInfo, without the prefix map
# Each other CHECK proves one claim about them: the function claim_CHECK
# below, with - for _, says which.
# Usage: release/reproducible.sh builds SOURCE WORK GENERATOR
#        release/reproducible.sh CHECK WORK [BUILD]
set -Eeuo pipefail
usage="usage: release/reproducible.sh builds SOURCE WORK GENERATOR
       release/reproducible.sh CHECK WORK [BUILD]"
(($# >= 2)) || { echo "$usage" >&2; exit 2; }
check=$1
# shellcheck source=cmake/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../cmake/checks.sh"
# Written last by builds: every build is there.
made=built

fail() {
    echo "reproducible: $check: $1" >&2
    exit 1
}

builds() {
    local source=$1 generator=$2 copy plain build
    rm -rf "$work"
    for copy in "${copies[@]}"; do
        mkdir -p "$copy"
        tar -C "$source" --exclude=./build --exclude=./.git --exclude=./Testing -cf - . |
            tar -xf - -C "$copy"
        plain=(cmake -S "$copy" -G "$generator" -DBUILD_TESTING=OFF)
        "${plain[@]}" -B "$copy/build/Release" -DCMAKE_BUILD_TYPE=Release >/dev/null
        "${plain[@]}" -B "$copy/build/RelWithDebInfo" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DWORDLIST_PREFIX_MAP=ON >/dev/null
        "${plain[@]}" -B "$copy/build/LTO" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS=-flto=auto -DWORDLIST_PREFIX_MAP=ON >/dev/null
        "${plain[@]}" -B "$copy/build/unmapped" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        (cd "$copy" && cmake --preset release -DBUILD_TESTING=OFF >/dev/null)
        for build in Release RelWithDebInfo LTO release unmapped; do
            cmake --build "$copy/build/$build" >/dev/null
        done
    done
    touch "$work/$made"
    echo "built at ${copies[0]} and ${copies[1]}"
}

# BUILD gives the same bytes at both paths, which hold neither path.
claim_reproducible_at_two_paths() {
    local build=$1 copy
    cmp "${copies[0]}/build/$build/wordlist" "${copies[1]}/build/$build/wordlist" ||
        fail "$build differs at two paths"
    for copy in "${copies[@]}"; do
        if grep -q -a -F -e "$work" "$copy/build/$build/wordlist"; then
            fail "$copy/build/$build/wordlist holds its build path"
        fi
    done
    echo "$build: identical at two paths, and holds neither"
}

# Without the prefix map, the bytes differ at two paths: the comparison
# above can fail.
claim_prefix_map_off_differs_at_two_paths() {
    if cmp -s "${copies[0]}/build/unmapped/wordlist" "${copies[1]}/build/unmapped/wordlist"; then
        fail "RelWithDebInfo without the prefix map is the same at two paths," \
            "so the comparison proves nothing"
    fi
    echo "RelWithDebInfo without the prefix map: differs at two paths, as it should"
}

# sources(BUILD): prints the sources below the first copy that debugedit
# finds in BUILD's debug information, a line each, as a distribution's
# debug-source collection does (Fedora's find-debuginfo, through debugedit).
sources() {
    # debugedit rewrites the paths it lists in the file it reads: a copy.
    cp "${copies[0]}/build/$1/wordlist" "$work/wordlist-$1"
    debugedit -b "${copies[0]}" -d /usr/src/debug -l "$work/sources-$1" "$work/wordlist-$1"
    tr '\0' '\n' <"$work/sources-$1"
}

need_debugedit() {
    command -v debugedit >/dev/null ||
        unmet debugedit "debugedit is not installed (Debian: debugedit)"
}

# Without the prefix map, the debug information names the sources by their
# real paths: debugedit finds main.cpp.
claim_prefix_map_off_names_the_sources() {
    need_debugedit
    sources unmapped >"$work/sources-unmapped.txt"
    grep -q -x -F main.cpp "$work/sources-unmapped.txt" ||
        fail "the plain RelWithDebInfo build does not name main.cpp by its path"
    echo "without the prefix map: debugedit finds main.cpp below ${copies[0]}"
}

# With the prefix map, it names no source by its path.
claim_prefix_map_on_names_no_source() {
    need_debugedit
    sources RelWithDebInfo >"$work/sources-RelWithDebInfo.txt"
    ! grep -q -F main.cpp "$work/sources-RelWithDebInfo.txt" ||
        fail "with WORDLIST_PREFIX_MAP=ON, debugedit still finds main.cpp"
    echo "with WORDLIST_PREFIX_MAP=ON: debugedit finds no source"
}

if [[ $check == builds ]]; then
    (($# == 4)) || { echo "$usage" >&2; exit 2; }
    work=$3
else
    work=$2
fi
copies=("$work/one" "$work/another-checkout/at/a/longer/path")
if [[ $check == builds ]]; then
    builds "$2" "$4"
    exit
fi
claim=claim_${check//-/_}
[[ $(type -t "$claim") == function ]] || fail "no such check"
[[ -e $work/$made ]] ||
    fail "no builds in $work: the test reproducible-builds makes them, and CTest runs it first"
"$claim" "${@:3}"
