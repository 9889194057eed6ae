#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The release tarballs of SOURCE's HEAD, made in scratch releases below WORK:
# - two releases of the commit, one of them under hostile compiler and linker
#   flags, a build directory configured before with others, umask 077, and
#   git settings and attributes that make git archive drop every file, are
#   the same bytes; the hostile clone's own build would not have been;
# - an earlier run's tarballs and signature are gone from the output;
# - the source tarball is every file of the commit, and, unpacked where there
#   is no git, passes the README's quick start and makes no release;
# - the binary tarball holds a stripped static wordlist, linked with the
#   release preset's flags, its read-only data out of its executable
#   segment, that prints the line, and the notices of what is linked in.
# Usage: release/dist-check.sh SOURCE WORK
set -Eeuo pipefail
(($# == 2)) || { echo "usage: release/dist-check.sh SOURCE WORK" >&2; exit 2; }
source=$(cd "$1" && pwd -P)
work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
    echo "dist-check: $1" >&2
    exit 1
}

if ! command -v git >/dev/null ||
    [[ $(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true) != "$source" ]]; then
    echo "SKIPPED: needs git and a git checkout of the project; $source is none"
    exit 0
fi

rm -rf "$work"
mkdir -p "$work"
plain=$work/plain
hostile=$work/hostile
settings=$work/hostile-settings
"$here/scratch-release.sh" "$source" "$plain"
read -r version _ < <(cmake -DNEWS="$plain/NEWS" -P "$plain/cmake/news.cmake")
name=wordlist-$version
dist=$plain/build/dist

# What an earlier run left: an older release and a signature.
mkdir -p "$dist"
echo earlier >"$dist/wordlist-0.0.1.tar.gz"
echo earlier >"$dist/SHA256SUMS.asc"
(
    umask 022
    cd "$plain"
    cmake -P dist.cmake
) >"$work/plain.log" 2>&1 || { tail -n 40 "$work/plain.log" >&2; fail "dist failed"; }
for file in wordlist-0.0.1.tar.gz SHA256SUMS.asc; do
    [[ ! -e $dist/$file ]] || fail "dist left $file of an earlier run"
done
echo "build/dist: the earlier run's files are gone"

mkdir -p "$settings"
printf '* export-ignore\n*.cpp export-subst\n' >"$settings/attributes"
printf '[core]\n\tattributesFile = %s\n\tautocrlf = true\n[tar]\n\tumask = 0077\n' \
    "$settings/attributes" >"$settings/gitconfig"
(
    umask 077
    export GIT_CONFIG_GLOBAL=$settings/gitconfig
    git clone --quiet "$plain" "$hostile"
    cd "$hostile"
    printf 'main.cpp export-ignore\nNEWS export-subst\n' >.git/info/attributes
    # The settings are hostile: git archive would drop every file.
    [[ -z $(git archive --format=tar HEAD | tar -tf - | grep -v '/$' || true) ]] ||
        fail "the hostile git settings leave git archive alone"
    export CXXFLAGS="-O0 -g -fno-inline" CPPFLAGS=-DHOSTILE LDFLAGS=-Wl,--build-id=none
    export CXX=clang++ CMAKE_BUILD_TYPE=Debug SOURCE_DATE_EPOCH=1
    export LIBRARY_PATH=/nonexistent CPATH=/nonexistent MAKEFLAGS=-j1 NINJA_STATUS=hostile
    cmake --preset release -DCMAKE_CXX_FLAGS=-O1 >/dev/null
    cmake --build build/release >/dev/null
    cmake -P dist.cmake
) >"$work/hostile.log" 2>&1 || { tail -n 40 "$work/hostile.log" >&2; fail "hostile dist failed"; }
diff -r "$dist" "$hostile/build/dist"
echo "build/dist: the same bytes from both, under the hostile settings too"

cd "$dist"
sha256sum -c SHA256SUMS
[[ $(tar -tzf "$name.tar.gz" | grep -v '/$' | sed "s|^$name/||" | sort) == \
    "$(git -C "$plain" ls-files | sort)" ]] || fail "the source tarball is not the commit"
echo "$name.tar.gz: every file of the commit"

mkdir unpacked
tar -xzf "$name-linux-x86_64.tar.gz" -C unpacked
cd "unpacked/$name-linux-x86_64"
file wordlist
# file says "not stripped" of a binary with its symbols.
[[ $(file -b wordlist) == *'statically linked'*', stripped' ]] ||
    fail "the binary tarball's wordlist is not a stripped static binary"
! readelf --section-headers wordlist | grep -q -F .symtab ||
    fail "the binary tarball's wordlist keeps its symbol table"
readelf --file-header wordlist | grep -q -E 'Type: +EXEC' || fail "wordlist is not an EXEC"
headers=$(readelf --program-headers --wide wordlist)
[[ $headers != *INTERP* ]] || fail "wordlist has a program interpreter"
[[ $headers == *GNU_RELRO* ]] || fail "wordlist has no read-only segment after relocation"
# The program headers that hold .rodata, by their number in the mapping of
# sections to segments.
rodata=$(awk '
    /^Program Headers:/ { listing = 1; next }
    listing && /^ *$/ { listing = 0 }
    listing && /^  [A-Z]/ && !/^  Type / { header[count++] = $0 }
    /^ +[0-9][0-9] / && / \.rodata( |$)/ { print header[$1 + 0] }' <<<"$headers")
[[ -n $rodata ]] || fail "no segment holds .rodata: $headers"
[[ $rodata != *'LOAD'*' E '* ]] ||
    fail "wordlist's .rodata lies in an executable segment: $rodata"
echo "wordlist: EXEC, no interpreter, GNU_RELRO, .rodata in a segment that is not executable"
{
    read -r compile_flags
    read -r link_flags
} < <(cmake -DPRESETS="$plain/CMakePresets.json" -DPRESET=release -P "$here/preset-flags.cmake")
compile=$(sed -n 's/^compile: *//p' BUILDINFO)
link=$(sed -n 's/^link: *//p' BUILDINFO)
for flag in $compile_flags; do
    [[ " $compile " == *" $flag "* ]] || fail "BUILDINFO's compile line lacks $flag: $compile"
done
for flag in $link_flags; do
    [[ " $link " == *" $flag "* ]] || fail "BUILDINFO's link line lacks $flag: $link"
done
echo "BUILDINFO: compiled with $compile_flags, linked with $link_flags"
[[ $(timeout 10 ./wordlist) == "four, three, two, one" ]] || fail "wordlist does not print the line"
for file in LICENSE NEWS NOTICE BUILDINFO README.md wordlist.1 licenses/LGPL-2.1 \
    licenses/GPL-3 licenses/GCC-exception-3.1 licenses/glibc.copyright licenses/gcc.copyright; do
    [[ -s $file ]] || fail "the binary tarball has no $file"
done
for package in libc6-dev libstdc++-12-dev libgcc-12-dev; do
    grep -q -F "$package $(dpkg-query -W -f='${Version}' "$package")" NOTICE ||
        fail "NOTICE does not name $package at its version"
done
for tool in g++ ld strip cmake ninja tar gzip; do
    [[ $(sed -n "s/^  $tool: //p" BUILDINFO) =~ ^[^\ ]+\ [^\ ]+$ ]] ||
        fail "BUILDINFO names no package and version for $tool"
done
grep -q -F "commit:      $(git -C "$plain" rev-parse HEAD) (tag v$version)" BUILDINFO ||
    fail "BUILDINFO does not name the commit"
grep -q -F 'GCC RUNTIME LIBRARY EXCEPTION' licenses/GCC-exception-3.1
! grep -q -F "$work" BUILDINFO NOTICE || fail "BUILDINFO or NOTICE holds the build path"
echo "the binary tarball: a stripped static binary, with the notices of what is linked in"
strip -o "$work/hostile-release" "$hostile/build/release/wordlist"
! cmp -s wordlist "$work/hostile-release" ||
    fail "the hostile clone's own build/release is the released binary: the check proves nothing"

# The quick start: the commands of the first sh block under its heading.
# shellcheck disable=SC2016 # the backquotes are the block's fences, not expansions
mapfile -t commands < <(sed -n '/^#* Quick start$/,/^#/{/^```sh$/,/^```$/{/^```/!p;};}' \
    "$plain/README.md")
((${#commands[@]} == 2)) || fail "the README's quick start holds ${#commands[@]} commands, not 2"
mkdir "$work/unpacked"
tar -xzf "$dist/$name.tar.gz" -C "$work/unpacked"
# Where there is no git: git looks no further up than the tarball's directory.
export GIT_CEILING_DIRECTORIES=$work/unpacked
cd "$work/unpacked/$name"
! git rev-parse --git-dir 2>/dev/null || fail "$PWD lies in a git work tree"
for command in "${commands[@]}"; do
    echo "+ $command"
    if ! timeout 1800 bash -c "$command" >"$work/unpacked.log" 2>&1; then
        tail -n 40 "$work/unpacked.log" >&2
        fail "in the unpacked source tarball: $command failed"
    fi
    tail -n 1 "$work/unpacked.log"
done
[[ $(timeout 10 build/release/wordlist) == "four, three, two, one" ]] ||
    fail "the source tarball's release build does not print the line"
if cmake -P dist.cmake >"$work/unpacked-dist.log" 2>&1; then
    fail "dist made a release in the unpacked source tarball"
fi
grep -q -F "dist: needs a git checkout" "$work/unpacked-dist.log" ||
    { cat "$work/unpacked-dist.log" >&2; fail "dist refused otherwise in the source tarball"; }
echo "the unpacked source tarball: the quick start passes, and dist refuses: no git checkout"
