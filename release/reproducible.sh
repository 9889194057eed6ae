#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The same source built at two paths must give the same bytes, with neither
# path in them: the plain build in Release, in RelWithDebInfo and with
# link-time optimisation and debug information, both with the prefix map,
# and the release preset. Without the map, RelWithDebInfo differs, which
# shows that the comparison can fail. Copies SOURCE twice below WORK, and
# builds the plain builds with GENERATOR.
# Usage: release/reproducible.sh SOURCE WORK GENERATOR
set -Eeuo pipefail
(($# == 3)) || { echo "usage: release/reproducible.sh SOURCE WORK GENERATOR" >&2; exit 2; }
source=$1
work=$2
generator=$3
copies=("$work/one" "$work/another-checkout/at/a/longer/path")
builds=(Release RelWithDebInfo LTO release)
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
    for build in "${builds[@]}" unmapped; do
        cmake --build "$copy/build/$build" >/dev/null
    done
done
for build in "${builds[@]}"; do
    cmp "${copies[0]}/build/$build/wordlist" "${copies[1]}/build/$build/wordlist"
    for copy in "${copies[@]}"; do
        if grep -q -a -F -e "$work" "$copy/build/$build/wordlist"; then
            echo "reproducible: $copy/build/$build/wordlist holds its build path" >&2
            exit 1
        fi
    done
    echo "$build: identical at two paths, and holds neither"
done
if cmp -s "${copies[0]}/build/unmapped/wordlist" "${copies[1]}/build/unmapped/wordlist"; then
    echo "reproducible: RelWithDebInfo without the prefix map is the same at two paths," \
        "so the comparison proves nothing" >&2
    exit 1
fi
echo "RelWithDebInfo without the prefix map: differs at two paths, as it should"
