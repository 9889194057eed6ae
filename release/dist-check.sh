#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The checks of the release tarballs of SOURCE's HEAD, a CTest test each.
# The first, releases, makes in WORK what the others check:
#   WORK/plain    a scratch release of HEAD, and in its build/dist what
#                 cmake -P dist.cmake made there over an earlier run's files
#   WORK/hostile  a clone of it, in whose build/dist dist ran under hostile
#                 compiler and linker flags and CMake toolchain file, with a
#                 build directory configured before with others, umask 077,
#                 and git settings and attributes that make git archive drop
#                 every file
# Each other CHECK proves one claim about them, in WORK/checks/CHECK: the
# function claim_CHECK below, with - for _, says which. --list lists them.
# Usage: release/dist-check.sh SOURCE WORK CHECK
#        release/dist-check.sh --list
set -Eeuo pipefail
usage="usage: release/dist-check.sh SOURCE WORK CHECK
       release/dist-check.sh --list"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=cmake/checks.sh
source "$here/../cmake/checks.sh"
# dist builds under this environment, and finds its libraries with its g++.
clean_env=(env -i PATH=/usr/bin:/bin LC_ALL=C)

fail() {
    echo "dist-check: $check: $1" >&2
    exit 1
}

releases() {
    local settings=$work/hostile-settings
    rm -rf "$work"
    mkdir -p "$work"
    "$here/scratch-release.sh" "$source" "$plain"
    # What an earlier run left: an older release and a signature.
    mkdir -p "$dist"
    echo earlier >"$dist/wordlist-0.0.1.tar.gz"
    echo earlier >"$dist/SHA256SUMS.asc"
    (
        umask 022
        cd "$plain"
        cmake -P dist.cmake
    ) >"$work/plain.log" 2>&1 || { tail -n 40 "$work/plain.log" >&2; fail "dist failed"; }

    mkdir -p "$settings"
    printf '* export-ignore\n*.cpp export-subst\n' >"$settings/attributes"
    printf '[core]\n\tattributesFile = %s\n\tautocrlf = true\n[tar]\n\tumask = 0077\n' \
        "$settings/attributes" >"$settings/gitconfig"
    # The presets set the compiler and its flags, which CXX and CXXFLAGS
    # cannot then change; a toolchain file still sets the build type's.
    echo 'set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O1 -DHOSTILE")' >"$settings/toolchain.cmake"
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
        export CMAKE_TOOLCHAIN_FILE=$settings/toolchain.cmake
        cmake --preset release -DCMAKE_CXX_FLAGS=-O1 >/dev/null
        cmake --build build/release >/dev/null
        cmake -P dist.cmake
    ) >"$work/hostile.log" 2>&1 ||
        { tail -n 40 "$work/hostile.log" >&2; fail "hostile dist failed"; }
    touch "$made"
    echo "releases made: $dist, $hostile/build/dist"
}

# The binary tarball, unpacked in this check's directory, which it enters.
enter_binary_tarball() {
    tar -xzf "$dist/$name-linux-x86_64.tar.gz" -C "$mine"
    cd "$mine/$name-linux-x86_64"
}

# The source tarball, unpacked in this check's directory where there is no
# git: git looks no further up than that directory, which lies in the build
# tree of a checkout. Enters it.
enter_source_tarball_without_git() {
    tar -xzf "$dist/$name.tar.gz" -C "$mine"
    export GIT_CEILING_DIRECTORIES=$mine
    cd "$mine/$name"
    ! git rev-parse --git-dir >/dev/null 2>&1 || fail "$PWD lies in a git work tree"
}

# An earlier run's tarballs and signature are gone from dist's output.
claim_removes_an_earlier_run() {
    local file
    for file in wordlist-0.0.1.tar.gz SHA256SUMS.asc; do
        [[ ! -e $dist/$file ]] || fail "dist left $file of an earlier run"
    done
    echo "build/dist: the earlier run's files are gone"
}

# The two releases are the same bytes, the hostile one too; and the hostile
# settings would have changed the binary had they reached dist's build.
claim_same_bytes_from_two_clones() {
    diff -r "$dist" "$hostile/build/dist" || fail "the two releases differ"
    echo "build/dist: the same bytes from both clones, under the hostile settings too"
    enter_binary_tarball
    strip -o "$mine/hostile-release" "$hostile/build/release/wordlist"
    ! cmp -s wordlist "$mine/hostile-release" ||
        fail "the hostile clone's own build/release is the released binary:" \
            "the comparison proves nothing"
    echo "the hostile clone's own build, stripped, is not the released binary"
}

# SHA256SUMS holds the sums of both tarballs, and of nothing else.
claim_checksums_are_the_tarballs() {
    cd "$dist"
    sha256sum -c SHA256SUMS
    [[ $(awk '{ print $2 }' SHA256SUMS | sort) == \
        "$(printf '%s\n' "$name.tar.gz" "$name-linux-x86_64.tar.gz" | sort)" ]] ||
        fail "SHA256SUMS does not name both tarballs alone: $(<SHA256SUMS)"
}

# The source tarball holds, below wordlist-VERSION/, exactly the commit's
# files: their names, bytes, and modes, as git records them.
claim_source_tarball_is_the_commit() {
    local path mode id
    tar -xzf "$dist/$name.tar.gz" -C "$mine"
    [[ $(ls -A "$mine") == "$name" ]] || fail "the source tarball holds more than $name/"
    git -C "$plain" ls-tree -r --full-tree HEAD | sed 's/ blob / /' |
        LC_ALL=C sort -t $'\t' -k 2 >"$mine/commit"
    (
        cd "$mine/$name"
        find . \( -type f -o -type l \) -printf '%P\n' |
            while IFS= read -r path; do
                if [[ -L $path ]]; then
                    mode=120000
                    id=$(printf '%s' "$(readlink "$path")" | git hash-object --stdin)
                else
                    mode=100644
                    [[ ! -x $path ]] || mode=100755
                    id=$(git hash-object --no-filters "$path")
                fi
                printf '%s %s\t%s\n' "$mode" "$id" "$path"
            done
    ) | LC_ALL=C sort -t $'\t' -k 2 >"$mine/tarball"
    diff "$mine/commit" "$mine/tarball" ||
        fail "the source tarball is not the commit (<: the commit's, >: the tarball's)"
    echo "$name.tar.gz: the $(wc -l <"$mine/commit") files of the commit, as it holds them"
}

# Unpacked where there is no git, the source tarball makes no release: dist
# refuses, for want of a git checkout.
claim_refuses_in_the_source_tarball() {
    enter_source_tarball_without_git
    if cmake -P dist.cmake >"$mine/dist.log" 2>&1; then
        fail "dist made a release in the unpacked source tarball"
    fi
    grep -q -F "dist: needs a git checkout" "$mine/dist.log" ||
        { cat "$mine/dist.log" >&2; fail "dist refused otherwise in the source tarball"; }
    echo "the unpacked source tarball: dist refuses: no git checkout"
}

# The binary tarball's wordlist is stripped, static and hardened: an EXEC
# with no program interpreter, a GNU_RELRO segment, and its read-only data
# outside the executable segment.
claim_binary_is_stripped_static_and_hardened() {
    local headers rodata
    enter_binary_tarball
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
    # The program headers that hold .rodata, by their number in the mapping
    # of sections to segments.
    rodata=$(awk '
        /^Program Headers:/ { listing = 1; next }
        listing && /^ *$/ { listing = 0 }
        listing && /^  [A-Z]/ && !/^  Type / { header[count++] = $0 }
        /^ +[0-9][0-9] / && / \.rodata( |$)/ { print header[$1 + 0] }' <<<"$headers")
    [[ -n $rodata ]] || fail "no segment holds .rodata: $headers"
    [[ $rodata != *'LOAD'*' E '* ]] ||
        fail "wordlist's .rodata lies in an executable segment: $rodata"
    echo "wordlist: stripped, static, EXEC, no interpreter, GNU_RELRO," \
        ".rodata in a segment that is not executable"
}

# BUILDINFO's compile and link lines hold every flag of the dist preset's,
# as CMake resolves the preset.
claim_binary_is_built_with_the_dist_flags() {
    local resolved compile_flags link_flags compile link flag
    resolved=$(cd "$plain" && cmake --preset dist -N)
    compile_flags=$(sed -n 's/^  CMAKE_CXX_FLAGS\(:[A-Z]*\)\?="\(.*\)"$/\2/p' <<<"$resolved")
    link_flags=$(sed -n 's/^  CMAKE_EXE_LINKER_FLAGS\(:[A-Z]*\)\?="\(.*\)"$/\2/p' <<<"$resolved")
    [[ -n $compile_flags && -n $link_flags ]] ||
        fail "the dist preset sets no compiler or no linker flags to look for: $resolved"
    enter_binary_tarball
    compile=$(sed -n 's/^compile: *//p' BUILDINFO)
    link=$(sed -n 's/^link: *//p' BUILDINFO)
    for flag in $compile_flags; do
        [[ " $compile " == *" $flag "* ]] || fail "BUILDINFO's compile line lacks $flag: $compile"
    done
    for flag in $link_flags; do
        [[ " $link " == *" $flag "* ]] || fail "BUILDINFO's link line lacks $flag: $link"
    done
    echo "BUILDINFO: compiled with $compile_flags, linked with $link_flags"
}

# The binary tarball's wordlist writes the line, and exits 0.
claim_binary_prints_the_line() {
    enter_binary_tarball
    timeout 10 ./wordlist >"$mine/out" || fail "wordlist exited with status $?"
    cmp "$mine/out" "$line" || fail "wordlist does not print the line of ${line#"$source/"}"
    echo "wordlist: $(<"$mine/out")"
}

# The binary tarball carries the notices and licences of what is linked into
# it, NOTICE naming the Debian package and version of each library g++ links
# statically, and BUILDINFO the package and version of each tool and the
# commit; neither names the path it was built at.
claim_binary_tarball_carries_notices_and_buildinfo() {
    local file library path package package_version tool
    enter_binary_tarball
    for file in LICENSE NEWS NOTICE BUILDINFO README.md wordlist.1 licenses/LGPL-2.1 \
        licenses/GPL-3 licenses/GCC-exception-3.1 licenses/glibc.copyright \
        licenses/gcc.copyright; do
        [[ -s $file ]] || fail "the binary tarball has no $file"
    done
    for library in libc.a libm.a libstdc++.a libgcc.a libgcc_eh.a; do
        path=$(realpath "$("${clean_env[@]}" g++ -print-file-name="$library")")
        package=$(dpkg-query --search "$path" | sed -n 's/^\([^:, ]*\)\(:[^:, ]*\)\?: .*/\1/p')
        [[ -n $package ]] || fail "no Debian package holds $path, which g++ links"
        package_version=$(dpkg-query --show --showformat='${Version}' "$package")
        grep -q -F "$package $package_version" NOTICE ||
            fail "NOTICE does not name $package $package_version, which holds $library"
        echo "NOTICE: $library from $package $package_version"
    done
    grep -q -F 'GCC RUNTIME LIBRARY EXCEPTION' licenses/GCC-exception-3.1 ||
        fail "licenses/GCC-exception-3.1 is not the exception"
    for tool in g++ ld strip cmake ninja tar gzip; do
        [[ $(sed -n "s/^  $tool: //p" BUILDINFO) =~ ^[^\ ]+\ [^\ ]+$ ]] ||
            fail "BUILDINFO names no package and version for $tool"
    done
    grep -q -F "commit:      $(git -C "$plain" rev-parse HEAD) (tag v$version)" \
        BUILDINFO || fail "BUILDINFO does not name the commit"
    ! grep -q -F "$work" BUILDINFO NOTICE || fail "BUILDINFO or NOTICE holds the build path"
    echo "the binary tarball: the notices of what is linked in, and how it was built"
}

if [[ ${1-} == --list ]]; then
    (($# == 1)) || { echo "$usage" >&2; exit 2; }
    compgen -A function claim_ | sed 's/^claim_//; s/_/-/g' | LC_ALL=C sort
    exit
fi
(($# == 3)) || { echo "$usage" >&2; exit 2; }
check=$3
# Without git there is no release to check: every check says so, the
# releases' too, rather than pass or fail on what is not its claim.
command -v git >/dev/null || unmet git "git is not installed"
source=$(cd "$1" && pwd -P)
top=$(git -C "$source" rev-parse --show-toplevel 2>&1) || true
[[ $top == "$source" ]] ||
    unmet git-checkout "$source is not the top of a git work tree: $top"
work=$2
plain=$work/plain
hostile=$work/hostile
dist=$plain/build/dist
# Written last by releases: the releases are all there.
made=$work/made
mine=$work/checks/$check
line=$source/tests/cases/line.txt

if [[ $check == releases ]]; then
    releases
    exit
fi
claim=claim_${check//-/_}
[[ $(type -t "$claim") == function ]] || fail "no such check"
[[ -e $made ]] ||
    fail "no releases in $work: the test dist-releases makes them, and CTest runs it first"
version=$(cmake -DNEWS="$plain/NEWS" -P "$plain/cmake/news.cmake")
version=${version%% *}
name=wordlist-$version
rm -rf "$mine"
mkdir -p "$mine"
"$claim"
