#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The checks of the program built at two paths, a CTest test each. The
# first, builds, copies SOURCE twice below WORK and makes each of these
# builds at each copy, the plain ones with GENERATOR, and installs it:
#   Release         the plain build in Release
#   RelWithDebInfo  in RelWithDebInfo, with WORDLIST_PREFIX_MAP
#   LTO             the same, with link-time optimisation
#   release-preset  the release preset
#   unmapped        in RelWithDebInfo, without the prefix map
# Each other CHECK proves one claim about them: the function claim_CHECK
# below, with - for _, says which. A claim of each build that must give the
# same bytes at two paths, all but unmapped, is the CHECK CLAIM/BUILD for
# each. --list lists the CHECKs.
# Usage: release/reproducible.sh WORK builds SOURCE GENERATOR
#        release/reproducible.sh WORK CHECK
#        release/reproducible.sh --list
set -Eeuo pipefail
usage="usage: release/reproducible.sh WORK builds SOURCE GENERATOR
       release/reproducible.sh WORK CHECK
       release/reproducible.sh --list"
# shellcheck source=cmake/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../cmake/checks.sh"
reproducible=(Release RelWithDebInfo LTO release-preset)
# The claims made of each of those builds.
of_each_build=()
# Written last by builds: every build is there.
made=built

fail() {
    echo "reproducible: $check: $1" >&2
    exit 1
}

# configure COPY BUILD: configures BUILD of the sources in COPY.
configure() {
    local plain=(cmake -S "$1" -B "$1/build/$2" -G "$generator" -DBUILD_TESTING=OFF)
    case $2 in
        Release) "${plain[@]}" -DCMAKE_BUILD_TYPE=Release ;;
        RelWithDebInfo) "${plain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORDLIST_PREFIX_MAP=ON ;;
        LTO)
            "${plain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-flto=auto \
                -DWORDLIST_PREFIX_MAP=ON
            ;;
        unmapped) "${plain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
        release-preset) (cd "$1" && cmake --preset release -DBUILD_TESTING=OFF) ;;
    esac
}

# binary COPY BUILD: prints the path of BUILD's installed wordlist in COPY.
binary() {
    echo "$1/installed/$2/bin/wordlist"
}

builds() {
    local source=$1 copy build directory type
    rm -rf "$work"
    for copy in "${copies[@]}"; do
        mkdir -p "$copy"
        tar -C "$source" --exclude=./build --exclude=./.git --exclude=./Testing -cf - . |
            tar -xf - -C "$copy"
        for build in "${reproducible[@]}" unmapped; do
            configure "$copy" "$build" >/dev/null
            # A multi-config generator builds the build type it is given
            # here; the others, the one they were configured with.
            directory=$copy/build/$build type=RelWithDebInfo
            case $build in
                Release) type=Release ;;
                release-preset) directory=$copy/build/release type=Release ;;
            esac
            cmake --build "$directory" --config "$type" >/dev/null
            cmake --install "$directory" --config "$type" --prefix "$copy/installed/$build" \
                >/dev/null
        done
    done
    touch "$work/$made"
    echo "built at ${copies[0]} and ${copies[1]}"
}

# BUILD gives the same bytes at both paths, which hold neither path.
claim_reproducible_at_two_paths() {
    local build=$1 copy
    cmp "$(binary "${copies[0]}" "$build")" "$(binary "${copies[1]}" "$build")" ||
        fail "$build differs at two paths"
    for copy in "${copies[@]}"; do
        if grep -q -a -F -e "$work" "$(binary "$copy" "$build")"; then
            fail "$(binary "$copy" "$build") holds its build path"
        fi
    done
    echo "$build: identical at two paths, and holds neither"
}
of_each_build+=(reproducible_at_two_paths)

# Without the prefix map, the bytes differ at two paths: the comparison
# above can fail.
claim_prefix_map_off_differs_at_two_paths() {
    if cmp -s "$(binary "${copies[0]}" unmapped)" "$(binary "${copies[1]}" unmapped)"; then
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
    cp "$(binary "${copies[0]}" "$1")" "$work/wordlist-$1"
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

# Prints the CHECKs that claims name, a line each.
list() {
    local function claim build
    for function in $(compgen -A function claim_ | LC_ALL=C sort); do
        claim=${function#claim_}
        if [[ " ${of_each_build[*]} " == *" $claim "* ]]; then
            for build in "${reproducible[@]}"; do
                echo "${claim//_/-}/$build"
            done
        else
            echo "${claim//_/-}"
        fi
    done
}

if [[ ${1-} == --list ]]; then
    (($# == 1)) || { echo "$usage" >&2; exit 2; }
    list
    exit
fi
(($# >= 2)) || { echo "$usage" >&2; exit 2; }
work=$1
check=$2
copies=("$work/one" "$work/another-checkout/at/a/longer/path")
if [[ $check == builds ]]; then
    (($# == 4)) || { echo "$usage" >&2; exit 2; }
    generator=$4
    builds "$3"
    exit
fi
(($# == 2)) || { echo "$usage" >&2; exit 2; }
claim=claim_${check%%/*}
claim=${claim//-/_}
[[ $(type -t "$claim") == function ]] || fail "no such check"
arguments=()
if [[ " ${of_each_build[*]} " == *" ${claim#claim_} "* ]]; then
    [[ $check == */* && " ${reproducible[*]} " == *" ${check#*/} "* ]] ||
        fail "names no build, one of: ${reproducible[*]}"
    arguments=("${check#*/}")
elif [[ $check == */* ]]; then
    fail "no such check"
fi
[[ -e $work/$made ]] ||
    fail "no builds in $work: the test reproducible-builds makes them, and CTest runs it first"
"$claim" "${arguments[@]}"
