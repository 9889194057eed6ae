#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Builds the Debian package of the source tree DIR as Debian builds it, from
# PACKAGING.md's own blocks, as root in a build daemon's fresh root
# (tests/hosts/debian-root.sh --buildd):
#   - debian/ is PACKAGING.md's Build-Depends, debian/rules and
#     debian/copyright, with the rules' override for a debhelper older than
#     13.12; the rest of debian/, which is the packager's own, is written
#     here: the other fields of debian/control, debian/changelog and the
#     source format, 3.0 (quilt), with an orig tarball of DIR;
#   - the Build-Depends must mark <!nocheck> the packages that configure
#     names for the tests, and no other;
#   - with only the nocheck profile's build dependencies installed, the full
#     ones must be unmet, each of the tests' installed only where another
#     package needs it, and the nocheck build with DEB_BUILD_OPTIONS alone
#     must fail; with a debhelper older than 13.12, so must the one with the
#     profile alone, and the nocheck build without the override, naming what
#     the tests lack; PACKAGING.md's nocheck build must then pass;
#   - with all the build dependencies, PACKAGING.md's normal build must pass,
#     running the suite, and give the very same binary packages;
#   - the package installs; its wordlist prints the line, and its copyright
#     file and its manual page carry the licence;
#   - lintian, on the normal build, must report no error, and no tag but
#     those PACKAGING.md explains.
# dpkg-buildpackage runs as a user who is not root, as on Debian's build
# daemons, on every core.
# Usage: tests/docs/debian-package.sh DIR
set -Eeuo pipefail
(($# == 1)) || { echo "usage: tests/docs/debian-package.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$1"
fail() { echo "debian-package: $1" >&2; exit 1; }
((EUID == 0)) || fail "needs root, for apt-get"

doc=PACKAGING.md
build_depends=$("$here/doc-block.sh" "$doc" "debian/control" text)
rules=$("$here/doc-block.sh" "$doc" "debian/rules" make)
override=$("$here/doc-block.sh" "$doc" "With Debian 12's debhelper" make)
copyright=$("$here/doc-block.sh" "$doc" "debian/copyright" text)
# Each build is two commands: root's, which installs the build dependencies,
# and the builder's.
mapfile -t normal < <("$here/doc-block.sh" "$doc" "Normally")
mapfile -t nocheck < <("$here/doc-block.sh" "$doc" "With the nocheck profile")
((${#normal[@]} == 2 && ${#nocheck[@]} == 2)) ||
    fail "$doc's builds are not two commands each: ${normal[*]}; ${nocheck[*]}"
[[ ${nocheck[1]} == DEB_BUILD_OPTIONS=nocheck\ *\ -Pnocheck ]] ||
    fail "$doc's nocheck build is not DEB_BUILD_OPTIONS=nocheck ... -Pnocheck: ${nocheck[1]}"
# The explained tags: the first column of the table under the heading.
mapfile -t explained < <(awk '
    /^#+ / { under = $0 ~ /^#+ What lintian says$/; next }
    under && /^\| `[a-z0-9][a-z0-9+.-]*` / { split($0, cell, "`"); print cell[2] }' "$doc")
((${#explained[@]} > 0)) || fail "$doc explains no lintian tag under \"What lintian says\""

# The tests' build dependencies, as configure names them where they are
# missing, are those the Build-Depends mark <!nocheck>.
tests_need=$(grep -o '(Debian: [^)]*)' tests/CMakeLists.txt | sed 's/(Debian: //; s/)//; s/ and / /g' |
    xargs -n 1 | sort -u | xargs)
mapfile -t tests_own < <(grep -o '[a-z0-9][a-z0-9+.-]* <!nocheck>' <<<"$build_depends" | cut -d ' ' -f 1 | sort -u)
[[ -n $tests_need && ${tests_own[*]} == "$tests_need" ]] ||
    fail "$doc marks <!nocheck> ${tests_own[*]:-nothing}, but the tests need $tests_need"

# The binary package, named by the documentation directory the rules give.
name=$(sed -n 's/.*-DCMAKE_INSTALL_DOCDIR=share\/doc\/\([a-z0-9][a-z0-9+.-]*\).*/\1/p' <<<"$rules")
[[ -n $name ]] || fail "$doc's rules give no CMAKE_INSTALL_DOCDIR of the package's name"
version=$(sed -n '1s/^wordlist \([0-9][0-9.]*\) .*/\1/p' NEWS)
[[ -n $version ]] || fail "NEWS names no version on its first line"
line=$(<"$here/../cases/line.txt")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# run WHAT COMMAND...: runs COMMAND, its output in the log, shows the end of
# the log where it fails, and says how long it took.
run() {
    local what=$1 status=0 began=$SECONDS
    shift
    echo "+ $what"
    "$@" >"$log" 2>&1 </dev/null || status=$?
    ((status == 0)) || { tail -n 30 "$log" >&2; echo "debian-package: failed: $what" >&2; }
    echo "  ($((SECONDS - began)) s)"
    return "$status"
}

echo "+ apt-get update"
apt-get -q update >"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "apt-get update failed"; }

# The builder, a user of its own, as on Debian's build daemons.
echo "builder:x:1000:1000::/home/builder:/bin/bash" >>/etc/passwd
echo "builder:x:1000:" >>/etc/group
home=/home/builder
package=$home/wordlist-$version
mkdir -p "$package"
tar --exclude=./build --exclude=./Testing --exclude=./debian -cf - . | tar -xf - -C "$package"
tar -C "$home" --owner=0 --group=0 -czf "$home/wordlist_$version.orig.tar.gz" "wordlist-$version"

policy=$(apt-cache show --no-all-versions debian-policy | sed -n 's/^Version: \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p')
[[ -n $policy ]] || fail "the mirror names no version of debian-policy"
mkdir -p "$package/debian/source"
echo "3.0 (quilt)" >"$package/debian/source/format"
cat >"$package/debian/control" <<EOF
Source: wordlist
Section: utils
Priority: optional
Maintainer: Wordlist Packager <packager@example.org>
Rules-Requires-Root: no
Standards-Version: $policy
$build_depends

Package: $name
Architecture: any
Depends: \${misc:Depends}, \${shlibs:Depends}
Description: print four words from a linked list
 wordlist builds a singly linked list of four words and writes them,
 from front to back, as one line on standard output.
EOF
cat >"$package/debian/changelog" <<EOF
wordlist ($version-1) unstable; urgency=medium

  * Initial release.

 -- Wordlist Packager <packager@example.org>  $(date -R)
EOF
printf '%s\n' "$copyright" >"$package/debian/copyright"
# write_rules WITH-OVERRIDE: the rules, where WITH-OVERRIDE is yes with the
# target of Debian 12's debhelper in place of the rules' own of that name.
write_rules() {
    local target=${override%%:*}:
    if [[ $1 == yes ]]; then
        awk -v target="$target" -v override="$override" '
            $0 == target { print override; skip = 1; next }
            skip && $0 == "" { skip = 0 }
            !skip { print }' <<<"$rules" >"$package/debian/rules"
    else
        printf '%s\n' "$rules" >"$package/debian/rules"
    fi
    grep -qxF "$target" "$package/debian/rules" || fail "$doc's rules have no $target"
    chmod 755 "$package/debian/rules"
}
write_rules no
chown -R builder:builder "$home"

# as_builder COMMAND: COMMAND, a shell's, run by the builder in the package.
as_builder() {
    setpriv --reuid=builder --regid=builder --init-groups env -i HOME="$home" USER=builder \
        LOGNAME=builder PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        DEB_BUILD_OPTIONS="parallel=$(nproc)" bash -c "cd '$package' && $1"
}

# as_root COMMAND: root's COMMAND, in the package, its question answered yes.
as_root() {
    (cd "$package" && printf 'y\n' | bash -c "$1")
}

run "${nocheck[0]}" as_root "${nocheck[0]}"
debhelper=$(dpkg-query -W -f='${Version}' debhelper)
echo "debhelper $debhelper, dpkg-dev $(dpkg-query -W -f='${Version}' dpkg-dev)"
status=0
(cd "$package" && dpkg-checkbuilddeps) >"$log" 2>&1 || status=$?
((status != 0)) || fail "with the nocheck profile's build dependencies, all are met"
sed -n 's/.*\([Uu]nmet build dependencies: .*\)/\1/p' "$log"
# Each of the tests' build dependencies is installed only where another
# package needs it.
for own in "${tests_own[@]}"; do
    [[ $(dpkg-query -W -f='${Status}' "$own" 2>/dev/null) == "install ok installed" ]] || continue
    needed_by=$(apt-cache rdepends --installed --important "$own" | sed -n '3,$s/^ *//p' | sort -u | xargs)
    [[ -n $needed_by ]] || fail "$own, a test's build dependency, is installed, and nothing here needs it"
    echo "$own is installed for $needed_by"
done

# refused WHAT COMMAND TEXT: the builder's COMMAND must fail, with TEXT in
# its output, whose lines CMake may fold, and whose case dpkg has changed.
refused() {
    local status=0
    echo "+ $1, which must fail"
    as_builder "$2" >"$log" 2>&1 || status=$?
    ((status != 0)) || { tail -n 30 "$log" >&2; fail "$1 passed"; }
    tr -s ' \n' '  ' <"$log" | grep -o -i -m 1 -F "$3" ||
        { tail -n 30 "$log" >&2; fail "$1 failed, but not with: $3"; }
}
refused "${nocheck[1]%% *} alone" "${nocheck[1]/ -Pnocheck/}" "Unmet build dependencies"
if dpkg --compare-versions "$debhelper" lt 13.12; then
    refused "-Pnocheck alone" "${nocheck[1]#DEB_BUILD_OPTIONS=nocheck }" "The tests need what this host lacks"
    refused "${nocheck[1]}, without the override" "${nocheck[1]}" "The tests need what this host lacks"
    write_rules yes
    echo "debhelper $debhelper: the rules have $doc's override"
fi

run "${nocheck[1]}" as_builder "${nocheck[1]}"
grep -q -- '-DBUILD_TESTING\(:BOOL\)\?=OFF' "$log" || fail "the nocheck build configured the tests"
! grep -q 'tests passed\|tests failed' "$log" || fail "the nocheck build ran tests"
deb=${name}_${version}-1_$(dpkg --print-architecture).deb
mkdir "$home/nocheck"
mv "$home/"*.deb "$home/nocheck/"

run "${normal[0]}" as_root "${normal[0]}"
run "${normal[1]}" as_builder "${normal[1]}"
grep -E '^[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$log" ||
    fail "the normal build ran no suite"
[[ -e $home/nocheck/$deb ]] || fail "the nocheck build made no $deb"
for built in "$home/nocheck/"*.deb; do
    cmp "$built" "$home/${built##*/}" || fail "the nocheck build's ${built##*/} differs from the normal build's"
done
echo "the nocheck build's packages are the normal build's, byte for byte:" "$home/nocheck/"*.deb

run "apt-get install ./$deb" apt-get install -y -q --no-install-recommends "$home/$deb"
[[ $(timeout 10 wordlist) == "$line" ]] || fail "the package's wordlist does not print the line"
docs=/usr/share/doc/$name
# dh_compress compresses NEWS, and any file there of more than 4 KiB.
for file in copyright README.md NEWS; do
    [[ -s $docs/$file || -s $docs/$file.gz ]] || fail "the package has no $docs/$file"
done
[[ ! -e $docs/LICENSE && ! -e /usr/share/doc/wordlist ]] ||
    fail "the package has LICENSE, or /usr/share/doc/wordlist"
copyright_file=$docs/copyright
page=$(zcat /usr/share/man/man1/wordlist.1.gz)
for sentence in "Permission is hereby granted, free of charge" "THE SOFTWARE IS PROVIDED \"AS IS\""; do
    grep -qF "$sentence" "$copyright_file" || fail "$copyright_file lacks: $sentence"
    grep -qF "$sentence" <<<"$page" || fail "the manual page lacks: $sentence"
done
echo "the package's wordlist prints the line; $copyright_file and the manual page carry the licence"

run "apt-get install lintian" apt-get install -y -q --no-install-recommends lintian
changes=$home/wordlist_${version}-1_$(dpkg --print-architecture).changes
echo "+ lintian --display-info ${changes##*/} (lintian $(dpkg-query -W -f='${Version}' lintian))"
status=0
setpriv --reuid=builder --regid=builder --init-groups env -i HOME="$home" PATH=/usr/bin:/bin \
    LANG=C.UTF-8 lintian --display-info "$changes" >"$log" 2>&1 || status=$?
cat "$log"
mapfile -t tags < <(sed -n -E 's/^[A-Z]: [^ :]+( source)?: ([a-z0-9][a-z0-9+.-]*).*/\2/p' "$log" | sort -u)
! grep -q '^E: ' "$log" || fail "lintian reports an error"
for tag in "${tags[@]}"; do
    [[ " ${explained[*]} " == *" $tag "* ]] || fail "lintian reports $tag, which $doc does not explain"
done
((status == 0)) || fail "lintian exited with status $status"
echo "lintian: ${#tags[@]} tags, each explained in $doc: ${tags[*]}"
