#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Follows PACKAGING.md's "A Debian package" as written, as root in a build
# daemon's fresh root (tests/hosts/debian-root.sh --buildd), on a source
# tarball of the tree DIR in the place of a release's, with VERSION, in the
# page's blocks, the version NEWS gives:
#   - the whole of debian/ is the page's: each block under a heading that
#     names a file of debian/, that file, as it stands, but for what the
#     page itself says to change: the Standards-Version of its table for
#     the release, and, with Debian 12's debhelper, the rules' override;
#   - every command is one of the page's blocks, run as it is, root's as
#     root and the builder's as a user who is not root, as on Debian's
#     build daemons, with an environment of a login's basic variables;
#   - the Build-Depends must mark <!nocheck> the packages that configure
#     names for the tests, and no other;
#   - with only the nocheck profile's build dependencies installed, the full
#     ones must be unmet, each of the tests' installed only where another
#     package needs it, and the nocheck build with DEB_BUILD_OPTIONS=nocheck
#     alone must fail; with a debhelper older than 13.12, so must the
#     page's nocheck build without the override, naming what the tests lack;
#     the page's nocheck build must then pass, with dh saying that
#     DEB_BUILD_OPTIONS has nocheck, without configuring or running a test;
#   - with all the build dependencies, the page's normal build must pass,
#     running the suite, and give the very same binary packages;
#   - neither build's log may hold a warning of the compiler or the linker;
#   - the package installs; its wordlist prints the line, and its copyright
#     file and its manual page carry the licence;
#   - the page's lintian, on the normal build, must report no error, and
#     the tags the page explains, and no other.
# Usage: tests/docs/debian-package.sh DIR
set -Eeuo pipefail
(($# == 1)) || { echo "usage: tests/docs/debian-package.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$1"
fail() { echo "debian-package: $1" >&2; exit 1; }
((EUID == 0)) || fail "needs root, for apt-get"

doc=PACKAGING.md
section="A Debian package"
version=$(sed -n '1s/^wordlist \([0-9][0-9.]*\) .*/\1/p' NEWS)
[[ -n $version ]] || fail "NEWS names no version on its first line"
# block HEADING [LANGUAGE [N]]: the page's block, VERSION the version.
block() {
    "$here/doc-block.sh" "$doc" "$@" | sed "s/VERSION/$version/g"
}
# The headings of the section, and the language of each one's first block.
headings=$(awk -v section="## $section" '
    /^```/ { if (!fenced && heading != "" && !(heading in language)) language[heading] = substr($0, 4)
             fenced = !fenced; next }
    fenced { next }
    /^## / { inside = $0 == section; next }
    inside && /^#+ / { heading = substr($0, index($0, " ") + 1); order[++n] = heading }
    END { for (i = 1; i <= n; ++i) print order[i] "\t" language[order[i]] }' "$doc")
files=()
declare -A languages
while IFS=$'\t' read -r heading language; do
    if [[ $heading == debian/* ]]; then
        [[ $heading =~ ^debian/[a-z0-9/._-]+$ && -n $language ]] ||
            fail "$doc's heading $heading names no file, or has no block"
        files+=("$heading")
        languages[$heading]=$language
    fi
done <<<"$headings"
((${#files[@]} > 0)) || fail "$doc gives no file of debian/ under \"$section\""
echo "debian/, from $doc: ${files[*]}"
override=$(block "With Debian 12's debhelper" make)
source_commands=$(block "Building the package" sh 1)
executable=$(block "Building the package" sh 2)
normal_root=$(block "Normally" sh 1)
normal=$(block "Normally" sh 2)
nocheck_root=$(block "With the nocheck profile" sh 1)
nocheck=$(block "With the nocheck profile" sh 2)
lintian_root=$(block "What lintian says" sh 1)
lintian_command=$(block "What lintian says" sh 2)
[[ $nocheck == *" -Pnocheck"* ]] || fail "$doc's nocheck build has no -Pnocheck: $nocheck"
# The explained tags: the first column of the table under the heading.
mapfile -t explained < <(awk '
    /^#+ / { under = $0 ~ /^#+ What lintian says$/; next }
    under && /^\| `[a-z0-9][a-z0-9+.-]*` / { split($0, cell, "`"); print cell[2] }' "$doc")
((${#explained[@]} > 0)) || fail "$doc explains no lintian tag under \"What lintian says\""

# This release's row of the Standards-Version table under debian/control.
# shellcheck source=/dev/null # the root's own
. /etc/os-release
release=${VERSION_ID:+Debian $VERSION_ID}
release=${release:-unstable}
standards=$(awk -v release="$release" '
    /^#+ / { under = $0 ~ /^#+ debian\/control$/; next }
    under && /^\| / { split($0, cell, / *\| */); if (cell[2] == release) print cell[3] }' "$doc")
[[ $standards =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "$doc's table under debian/control gives $release no Standards-Version"

# The tests' build dependencies, as configure names them where they are
# missing, are those the Build-Depends mark <!nocheck>.
control=$(block "debian/control" text)
tests_need=$(grep -o '(Debian: [^)]*)' tests/CMakeLists.txt | sed 's/(Debian: //; s/)//; s/ and / /g' |
    xargs -n 1 | sort -u | xargs)
mapfile -t tests_own < <(grep -o '[a-z0-9][a-z0-9+.-]* <!nocheck>' <<<"$control" | cut -d ' ' -f 1 | sort -u)
[[ -n $tests_need && ${tests_own[*]} == "$tests_need" ]] ||
    fail "$doc marks <!nocheck> ${tests_own[*]:-nothing}, but the tests need $tests_need"
name=$(sed -n 's/^Package: //p' <<<"$control")
[[ $name =~ ^[a-z0-9][a-z0-9+.-]*$ ]] || fail "$doc's debian/control names no binary package"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# run WHAT COMMAND...: runs COMMAND, its output in the log, shows the end of
# the log where it fails, and says how long it took.
run() {
    local what=$1 status=0 began=$SECONDS
    shift
    printf '+ %s\n' "${what//$'\n'/$'\n'+ }"
    "$@" >"$log" 2>&1 </dev/null || status=$?
    if ((status != 0)); then
        tail -n 30 "$log" >&2
        # What each skip that WORDLIST_EXPECTED_SKIPS does not allow needs, once.
        grep -o 'FAILED: needs [a-z0-9-]*' "$log" | sort -u >&2 || true
        echo "debian-package: failed: $what" >&2
    fi
    echo "  ($((SECONDS - began)) s)"
    return "$status"
}

# The builder, a user of its own, as on Debian's build daemons, with the
# source tarball of a release in its home.
echo "builder:x:1000:1000::/home/builder:/bin/bash" >>/etc/passwd
echo "builder:x:1000:" >>/etc/group
home=/home/builder
package=$home/wordlist-$version
mkdir -p "$home/tarball/wordlist-$version"
tar --exclude=./build --exclude=./Testing --exclude=./debian -cf - . | tar -xf - -C "$home/tarball/wordlist-$version"
tar -C "$home/tarball" --owner=0 --group=0 -czf "$home/wordlist-$version.tar.gz" "wordlist-$version"
rm -r "$home/tarball"
chown -R builder:builder "$home"

# as_builder DIR COMMANDS: the builder's COMMANDS, a shell's, run in DIR;
# WORDLIST_EXPECTED_SKIPS, where it is set, says what the suite may skip for.
as_builder() {
    setpriv --reuid=builder --regid=builder --init-groups env -i HOME="$home" USER=builder \
        LOGNAME=builder PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        ${WORDLIST_EXPECTED_SKIPS+"WORDLIST_EXPECTED_SKIPS=$WORDLIST_EXPECTED_SKIPS"} bash -Eeuo pipefail -c "cd '$1' && $2"
}
# as_root COMMANDS: root's COMMANDS, in the package, each question answered yes.
as_root() {
    (cd "$package" && printf 'y\n' | bash -Eeuo pipefail -c "$1")
}

run "$source_commands" as_builder "$home" "$source_commands"
# write FILE CONTENT: the builder's file of debian/.
write() {
    printf '%s\n' "$2" >"$package/$1"
    chown builder:builder "$package/$1"
}
for file in "${files[@]}"; do
    content=$(block "$file" "${languages[$file]}")
    if [[ $file == debian/control ]]; then
        content=$(awk -v field="Standards-Version: $standards" '/^Standards-Version: / { $0 = field } 1' <<<"$content")
    fi
    write "$file" "$content"
done
echo "Standards-Version $standards, $doc's for $release"
run "$executable" as_builder "$home" "$executable"
rules=$(<"$package/debian/rules")
# with_override: the rules, with the target of Debian 12's debhelper in
# place of the rules' own of that name.
with_override() {
    local target=${override%%:*}:
    grep -qxF "$target" <<<"$rules" || fail "$doc's rules have no $target"
    write debian/rules "$(awk -v target="$target" -v override="$override" '
        $0 == target { print override; skip = 1; next }
        skip && $0 == "" { skip = 0 }
        !skip { print }' <<<"$rules")"
}

# warnings WHAT: fails where the log of the build WHAT holds a warning of
# the compiler or the linker, but for the suite's own output.
warnings() {
    local found
    found=$(awk '/^   dh_auto_test/ { test = 1; next } /^   [a-z]/ { test = 0 } !test' "$log" |
        grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: |^([^ ]*/)?([a-z0-9_]+-linux-gnu-)?(cc1|cc1plus|gcc|g\+\+|c\+\+|collect2|lto-wrapper|ld(\.bfd|\.gold)?)(-[0-9]+)?: warning: ' ||
        true)
    [[ -z $found ]] || { grep -B 10 -A 4 -F -e "$found" "$log" | tail -n 60 >&2; fail "the $1 warns: $found"; }
}

run "$nocheck_root" as_root "$nocheck_root"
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
    as_builder "$package" "$2" >"$log" 2>&1 || status=$?
    ((status != 0)) || { tail -n 30 "$log" >&2; fail "$1 passed"; }
    tr -s ' \n' '  ' <"$log" | grep -o -i -m 1 -F "$3" ||
        { tail -n 30 "$log" >&2; fail "$1 failed, but not with: $3"; }
}
refused "DEB_BUILD_OPTIONS=nocheck without the profile" "DEB_BUILD_OPTIONS=nocheck ${nocheck/ -Pnocheck/}" \
    "Unmet build dependencies"
if dpkg --compare-versions "$debhelper" lt 13.12; then
    refused "$nocheck, without the override" "$nocheck" "The tests need what this host lacks"
    with_override
    echo "debhelper $debhelper: the rules have $doc's override"
fi

run "$nocheck" as_builder "$package" "$nocheck"
warnings "nocheck build"
grep -q -- '-DBUILD_TESTING\(:BOOL\)\?=OFF' "$log" || fail "the nocheck build configured the tests"
grep -o -m 1 'omitted due to "DEB_BUILD_OPTIONS=nocheck"' "$log" ||
    fail "under the profile, dh did not find nocheck in DEB_BUILD_OPTIONS"
! grep -q 'tests passed\|tests failed' "$log" || fail "the nocheck build ran tests"
deb=${name}_${version}-1_$(dpkg --print-architecture).deb
mkdir "$home/nocheck"
mv "$home/"*.deb "$home/nocheck/"

run "$normal_root" as_root "$normal_root"
run "$normal" as_builder "$package" "$normal"
warnings "normal build"
grep -E '^[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$log" ||
    fail "the normal build ran no suite"
[[ -e $home/nocheck/$deb ]] || fail "the nocheck build made no $deb"
for built in "$home/nocheck/"*.deb; do
    cmp "$built" "$home/${built##*/}" || fail "the nocheck build's ${built##*/} differs from the normal build's"
done
echo "the nocheck build's packages are the normal build's, byte for byte:" "$home/nocheck/"*.deb

run "apt-get install ./$deb" apt-get install -y -q --no-install-recommends "$home/$deb"
timeout 10 wordlist | cmp -s - "$here/../cases/line.txt" ||
    fail "the package's wordlist does not print the line"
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

run "$lintian_root" as_root "$lintian_root"
echo "+ $lintian_command (lintian $(dpkg-query -W -f='${Version}' lintian))"
status=0
as_builder "$package" "$lintian_command" >"$log" 2>&1 || status=$?
cat "$log"
mapfile -t tags < <(sed -n -E 's/^[A-Z]: [^ :]+( source)?: ([a-z0-9][a-z0-9+.-]*).*/\2/p' "$log" | sort -u)
! grep -q '^E: ' "$log" || fail "lintian reports an error"
for tag in "${tags[@]}"; do
    [[ " ${explained[*]} " == *" $tag "* ]] || fail "lintian reports $tag, which $doc does not explain"
done
for tag in "${explained[@]}"; do
    [[ " ${tags[*]} " == *" $tag "* ]] || fail "lintian does not report $tag, which $doc says it reports"
done
((status == 0)) || fail "lintian exited with status $status"
echo "lintian: ${#tags[@]} tags, each explained in $doc: ${tags[*]}"
