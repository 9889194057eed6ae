#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# A distribution collects the debug sources by the paths in the debug
# information, as Fedora's find-debuginfo does through debugedit: the plain
# RelWithDebInfo build of SOURCE must name main.cpp there, and with
# WORDLIST_PREFIX_MAP no source at all. Builds in WORK with GENERATOR.
# Usage: release/prefix-map.sh SOURCE WORK GENERATOR
set -Eeuo pipefail
(($# == 3)) || { echo "usage: release/prefix-map.sh SOURCE WORK GENERATOR" >&2; exit 2; }
source=$(cd "$1" && pwd -P)
work=$2
generator=$3
command -v debugedit >/dev/null || { echo "SKIPPED: needs debugedit (Debian: debugedit)"; exit 0; }
rm -rf "$work"
mkdir -p "$work"
for map in OFF ON; do
    cmake -S "$source" -B "$work/$map" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=OFF -DWORDLIST_PREFIX_MAP=$map >/dev/null
    cmake --build "$work/$map" >/dev/null
    # debugedit rewrites the paths it lists in the file it reads: a copy.
    cp "$work/$map/wordlist" "$work/wordlist-$map"
    debugedit -b "$source" -d /usr/src/debug -l "$work/sources-$map" "$work/wordlist-$map"
done
if ! tr '\0' '\n' <"$work/sources-OFF" | grep -q -x -F main.cpp; then
    echo "prefix-map: the plain RelWithDebInfo build does not name main.cpp by its path" >&2
    exit 1
fi
echo "plain: debugedit finds main.cpp below $source"
if tr '\0' '\n' <"$work/sources-ON" | grep -q -F main.cpp; then
    echo "prefix-map: with WORDLIST_PREFIX_MAP=ON, debugedit still finds main.cpp" >&2
    exit 1
fi
echo "with WORDLIST_PREFIX_MAP=ON: debugedit finds no source"
