#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs RELEASING.md's signing and checking of a release, and the README's
# check and install of one, as written, on a Debian host without gpg, as
# root, in the source tree DIR after the README's quick start: the tools'
# install block must bring gpg; the signing block signs the checksums of a
# stand-in source tarball and of a binary tarball of the quick start's
# build, made for the run, with a key made for the run; without gpg-agent,
# gpg --import must fail, naming it; then, with the install block run again,
# and nothing but the files of the release and the key, the checking block
# must pass, saying what RELEASING.md says it says, and so must the
# README's, which must run the binary; the README's install of the binary
# must put it on the PATH, and its page where man finds it: without man,
# man must be missing, and with the README's block that brings it, man must
# show the page. The checking block must fail once a tarball or the
# checksums are changed.
# Usage: tests/docs/checking-a-release.sh DIR
set -Eeuo pipefail
(($# == 1)) || { echo "usage: tests/docs/checking-a-release.sh DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$1"
fail() { echo "checking-a-release: $1" >&2; exit 1; }

tools=$("$here/doc-block.sh" RELEASING.md "Its tools")
signing=$("$here/doc-block.sh" RELEASING.md "Signing and publishing")
checking=$("$here/doc-block.sh" RELEASING.md "Its signature and checksums")
# The README's blocks, of the release 0.0.0 made here, where they say VERSION.
readme_block() { # N
    "$here/doc-block.sh" README.md "A release's binary tarball" sh "$1" | sed 's/VERSION/0.0.0/g'
}
readme=$(readme_block 1)
readme_install=$(readme_block 2)
readme_man=$(readme_block 3)
[[ $readme == *"gpg --verify"* && $readme == *"sha256sum -c"* ]] ||
    fail "the README checks no signature or checksums"
! command -v gpg >/dev/null || fail "gpg is installed already: this needs a host without it"
program=$PWD/build/release/wordlist page=$PWD/build/release/man/wordlist.1
[[ -x $program && -s $page ]] || fail "no $program and $page: run the README's quick start first"
line=$(<"$here/../cases/line.txt")

work=$(mktemp -d)
log=$work/log
trap 'rm -rf "$work"' EXIT
install_tools() {
    printf '+ %s\n' "${tools//$'\n'/$'\n'+ }"
    printf 'y\n' | timeout 600 bash -Eeuo pipefail -c "$tools" >"$log" 2>&1 ||
        { tail -n 20 "$log" >&2; fail "the tools' install block failed"; }
}
install_tools

echo "+ a key for the run, and the signing block on the checksums of two tarballs"
export GNUPGHOME=$work/maintainer
mkdir -m 700 "$GNUPGHOME"
gpg --batch --pinentry-mode loopback --passphrase '' \
    --quick-generate-key 'wordlist test key <test@example.org>' default default never 2>"$log" ||
    { cat "$log" >&2; fail "gpg made no key"; }
key=$(gpg --list-keys --with-colons 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
[[ -n $key ]] || fail "gpg lists no key"
mkdir -p "$work/tree/build/dist"
(
    cd "$work/tree/build/dist"
    echo wordlist-0.0.0.tar.gz | gzip -n >wordlist-0.0.0.tar.gz
    mkdir wordlist-0.0.0-linux-x86_64
    cp "$program" "$page" wordlist-0.0.0-linux-x86_64/
    tar --owner=0 --group=0 -czf wordlist-0.0.0-linux-x86_64.tar.gz wordlist-0.0.0-linux-x86_64
    rm -r wordlist-0.0.0-linux-x86_64
    sha256sum wordlist-0.0.0.tar.gz wordlist-0.0.0-linux-x86_64.tar.gz >SHA256SUMS
)
(cd "$work/tree" && bash -Eeuo pipefail -c "$signing") >"$log" 2>&1 ||
    { cat "$log" >&2; fail "the signing block failed"; }
release=$work/release
mkdir "$release"
cp "$work/tree/build/dist/"* "$release/"
[[ -s $release/SHA256SUMS.asc ]] || fail "the signing block wrote no SHA256SUMS.asc"
gpg --armor --export "$key" >"$release/wordlist-signing-key.asc"
gpgconf --kill all

# check WHAT SCRIPT: SCRIPT run in the release's directory, as a user who has
# no key yet; its output in the log.
check() {
    local status=0
    echo "+ $1"
    GNUPGHOME=$(mktemp -d "$work/user.XXXXXX")
    (cd "$release" && bash -Eeuo pipefail -c "$2") >"$log" 2>&1 || status=$?
    gpgconf --kill all
    return "$status"
}

echo "+ apt-get purge gpg-agent"
apt-get purge -y -q gpg-agent >"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "gpg-agent stays"; }
! check "the checking block, without gpg-agent, which must fail" "$checking" ||
    fail "the checking block passed without gpg-agent"
grep -m 1 'gpg-agent' "$log" || { cat "$log" >&2; fail "gpg failed, but named no gpg-agent"; }

install_tools
check "the checking block" "$checking" || { cat "$log" >&2; fail "the checking block failed"; }
tr -d ' ' <"$log" | grep -q -F "$key" || { cat "$log" >&2; fail "gpg --fingerprint did not give $key"; }
for said in "Good signature" "not certified with a trusted signature" \
    "wordlist-0.0.0.tar.gz: OK" "wordlist-0.0.0-linux-x86_64.tar.gz: OK"; do
    grep -m 1 -F "$said" "$log" || { cat "$log" >&2; fail "the checking block did not say: $said"; }
done
trusted="gpg --import wordlist-signing-key.asc"
check "the README's check, after $trusted" "$trusted
$readme" || { cat "$log" >&2; fail "the README's check failed"; }
grep -m 1 -F "Good signature" "$log" || fail "the README's check did not say: Good signature"
grep -qxF "$line" "$log" || { cat "$log" >&2; fail "the README's check did not run the binary"; }
[[ ! -e /usr/local/bin/wordlist ]] || fail "/usr/local/bin/wordlist is there before the README's install"
check "the README's install of the binary" "$readme_install" || { cat "$log" >&2; fail "the install failed"; }
if [[ $(command -v wordlist) != /usr/local/bin/wordlist ]] ||
    ! timeout 10 wordlist | cmp -s - "$here/../cases/line.txt"; then
    fail "after the README's install, the wordlist on the PATH does not print the line"
fi

echo "+ apt-get purge man-db"
apt-get purge -y -q man-db >"$log" 2>&1 || { tail -n 20 "$log" >&2; fail "man-db stays"; }
status=0
(cd "$release" && man wordlist) >"$log" 2>&1 || status=$?
((status == 127)) || { cat "$log" >&2; fail "without man-db, man wordlist ended with status $status, not 127"; }
printf '+ %s\n' "${readme_man//$'\n'/$'\n'+ }"
printf 'y\n' | timeout 600 bash -Eeuo pipefail -c "$readme_man" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; fail "the README's block that brings man failed"; }
check "man wordlist" "man wordlist" || { cat "$log" >&2; fail "man wordlist failed"; }
grep -m 1 '^WORDLIST(1) ' "$log" || { cat "$log" >&2; fail "man wordlist did not show the page"; }
# On a terminal, man shows the page in the pager, which q ends; the page's
# bold is the terminal's overstrike.
echo "+ man wordlist, on a terminal, then q"
sleep 1 | { cat; printf q; } | TERM=xterm timeout 60 script -qec "man wordlist" /dev/null >"$log" 2>&1 ||
    { cat -v "$log" >&2; fail "man wordlist failed on a terminal"; }
sed 's/.\x08//g' "$log" | grep -a -o -m 1 'WORDLIST(1) .*User Commands' ||
    { cat -v "$log" >&2; fail "man wordlist showed no page on a terminal"; }

echo changed >>"$release/wordlist-0.0.0-linux-x86_64.tar.gz"
! check "the checking block, on a changed tarball, which must fail" "$checking" ||
    fail "the checking block passed a changed tarball"
grep -m 1 -F "FAILED" "$log" || fail "sha256sum did not say FAILED"
cp "$work/tree/build/dist/wordlist-0.0.0-linux-x86_64.tar.gz" "$release/"
echo "0000000000000000000000000000000000000000000000000000000000000000  other" >>"$release/SHA256SUMS"
! check "the checking block, on changed checksums, which must fail" "$checking" ||
    fail "the checking block passed changed checksums"
grep -m 1 -F "BAD signature" "$log" || fail "gpg did not say BAD signature"
