#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs PACKAGING.md's distribution build as written, in the source tree DIR on
# a Debian host that has the README's packages but not dpkg-dev, as root.
# Without dpkg-dev, from a script and typed into an interactive shell, each
# run must fail and build nothing: with the README's packages alone, then with
# make too, so that the missing dpkg-buildflags alone can stop it. After the
# install block of the packages it names, it must pass, install the program
# and its manual page, and compile main.cpp with every word of
# dpkg-buildflags' CPPFLAGS and CXXFLAGS, -O2 the last optimisation level. The
# compile line is read from compile_commands.json, which CMake writes where
# CMAKE_EXPORT_COMPILE_COMMANDS is set in the environment.
# Usage: tests/docs/distribution-build.sh DIR
set -Eeuo pipefail
(($# == 1)) || { echo "usage: tests/docs/distribution-build.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$1"
fail() { echo "distribution-build: $1" >&2; exit 1; }

packages=$("$here/doc-block.sh" PACKAGING.md "A distribution's build")
recipe=$("$here/doc-block.sh" PACKAGING.md "With the distribution's flags")
if command -v dpkg-buildflags >/dev/null; then
    fail "dpkg-buildflags is installed already: this needs a host without it"
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
without() { # WHAT: the host's packages
    local how status
    for how in script typed; do
        echo "+ the distribution build, with $1, $how"
        status=0
        if [[ $how == script ]]; then
            timeout 600 bash -c "$recipe" >"$log" 2>&1 </dev/null || status=$?
        else
            timeout 600 bash --norc --noprofile -i <<<"$recipe" >"$log" 2>&1 || status=$?
        fi
        grep -m 1 'not found' "$log" || true
        ((status != 0)) || { tail -n 20 "$log" >&2; fail "with $1, $how, it passed"; }
        [[ ! -e build/package ]] || fail "with $1, $how, it made build/package"
    done
}
without "the README's packages alone"
echo "+ apt-get install --no-install-recommends make"
apt-get install -y -q --no-install-recommends make >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; fail "make could not be installed"; }
without "make too, and no dpkg-dev"

echo "+ $packages"
printf 'y\n' | timeout 600 bash -Eeuo pipefail -c "$packages" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; fail "the install block of its packages failed"; }
echo "+ the distribution build, with them"
CMAKE_EXPORT_COMPILE_COMMANDS=ON timeout 1800 bash -c "$recipe" </dev/null ||
    fail "with its packages, it failed"

staging=build/package/staging/usr
timeout 10 "$staging/bin/wordlist" | cmp -s - "$here/../cases/line.txt" ||
    fail "$staging/bin/wordlist does not print the line"
[[ -s $staging/share/man/man1/wordlist.1 ]] || fail "no manual page in $staging/share/man/man1"

read -ra flags <<<"$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
for flag in -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong; do
    [[ " ${flags[*]} " == *" $flag "* ]] || fail "dpkg-buildflags gives no $flag"
done
mapfile -t commands < <(grep -E '^ *"command": ".* -c [^ ]*/main\.cpp",?$' \
    build/package/compile_commands.json)
((${#commands[@]} > 0)) || fail "build/package/compile_commands.json compiles no main.cpp"
for command in "${commands[@]}"; do
    for flag in "${flags[@]}"; do
        [[ $command == *" $flag "* ]] || fail "main.cpp is compiled without $flag: $command"
    done
    level=$(grep -oE ' -O[^ ]*' <<<"$command" | tail -n 1)
    [[ $level == " -O2" ]] || fail "main.cpp is compiled at${level:- no -O}, not -O2: $command"
done
echo "main.cpp is compiled with: ${flags[*]}"
