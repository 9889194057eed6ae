#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs SCRIPT with bash, under set -Eeuo pipefail, in /src of a fresh minimal
# root of the Debian release RELEASE (a codename, such as bullseye, or
# unstable), as a user has it after the README's install block. mmdebstrap
# makes the root from the Debian mirror this machine's apt takes its own
# packages from; apt's lists there are empty, as on a machine just installed,
# and the block runs as written, its question answered yes. With --buildd,
# the root is a build daemon's instead, as Debian builds its packages in:
# mmdebstrap's buildd variant, the minimal root and build-essential, and no
# README block. /src is a copy of the source tree SOURCE without its build
# trees. Nothing of the caller's environment reaches the root but
# WORDLIST_EXPECTED_SKIPS, where it is set, which says what the cases there
# may skip for; the root is gone at the end. Where the mirror no longer serves RELEASE, it says so
# and exits with status 3. Needs root, for mmdebstrap's chroot.
# Usage: tests/hosts/debian-root.sh [--buildd] RELEASE SOURCE SCRIPT
set -Eeuo pipefail
trap 'echo "debian-root: FAILED: $BASH_COMMAND (line $LINENO)" >&2' ERR

# mmdebstrap's customize hook, with the root's /proc, /sys and /dev mounted.
if [[ ${1-} == --inside ]]; then
    root=$2
    # mmdebstrap's own apt settings (no Recommends) and the lists it installed
    # from would go only after this hook: they go now.
    rm "$root/etc/apt/apt.conf.d/00mmdebstrap"
    chroot "$root" apt-get -qq -o Dir::Etc::SourceList=/dev/null \
        -o Dir::Etc::SourceParts=/dev/null update
    chroot "$root" apt-get clean
    if compgen -G "$root/var/lib/apt/lists/*Packages*" >/dev/null; then
        echo "debian-root: apt's lists in the root are not empty" >&2
        exit 1
    fi
    mkdir "$root/src"
    tar -C "$DEBIAN_ROOT_SOURCE" --exclude=./build --exclude=./.git --exclude=./Testing -cf - . |
        tar -xf - -C "$root/src"
    # root's PATH on Debian, a locale, and no terminal for debconf to ask on.
    # shellcheck disable=SC2016 # the script is for the shell in the root
    exec chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        ${WORDLIST_EXPECTED_SKIPS+"WORDLIST_EXPECTED_SKIPS=$WORDLIST_EXPECTED_SKIPS"} bash -Eeuo pipefail -c '
        cd /src
        if [[ $2 == buildd ]]; then
            . /etc/os-release
            echo "in $PRETTY_NAME, a build daemon'\''s root:"
            dpkg-query -W build-essential g++ libc6-dev | sed "s/\t/ /"
            exec bash -Eeuo pipefail -c "$1"
        fi
        block=$(tests/docs/doc-block.sh README.md "Build it")
        sed "s/^/+ /" <<<"$block"
        printf "y\n" | bash -Eeuo pipefail -c "$block" >/var/log/readme-install.log 2>&1 || {
            tail -n 20 /var/log/readme-install.log >&2
            echo "debian-root: the README'\''s install block failed" >&2
            exit 1
        }
        grep "newly installed" /var/log/readme-install.log
        . /etc/os-release
        echo "in $PRETTY_NAME:"
        cmake --version | sed -n 1p && g++ --version | sed -n 1p && ldd --version | sed -n 1p
        exec bash -Eeuo pipefail -c "$1"' bash "$DEBIAN_ROOT_SCRIPT" "$DEBIAN_ROOT_VARIANT"
fi

variant=minbase
if [[ ${1-} == --buildd ]]; then
    variant=buildd
    shift
fi
(($# == 3)) || { echo "usage: tests/hosts/debian-root.sh [--buildd] RELEASE SOURCE SCRIPT" >&2; exit 2; }
release=$1 source=$2 script=$3
((EUID == 0)) || { echo "debian-root: needs root, for mmdebstrap's chroot" >&2; exit 1; }
# shellcheck disable=SC2016 # $(REPO_URI) is apt's field, not an expansion
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' | sed -n 1p)
[[ -n $mirror ]] || { echo "debian-root: apt uses no Debian mirror here" >&2; exit 1; }
if ! wget -q -O /dev/null "${mirror}dists/$release/Release"; then
    if wget -q -O /dev/null "${mirror}dists/stable/Release"; then
        echo "debian-root: the mirror $mirror no longer serves Debian $release" >&2
        exit 3
    fi
    echo "debian-root: the mirror $mirror does not answer" >&2
    exit 1
fi
options=()
if [[ $release == unstable ]]; then
    # unstable's Release file alone carries a Valid-Until date, a week after it
    # was signed, and a mirror's snapshot may serve it past that date, which
    # apt then refuses. Taken as valid here, in mmdebstrap's apt and, through
    # the root's apt configuration, in the README's apt-get update.
    options+=(--aptopt='Acquire::Check-Valid-Until "false"')
fi
echo "+ mmdebstrap --variant=$variant ${options[*]:+${options[*]} }$release (from $mirror)"
# --skip=cleanup: the root, of the null format, is removed after the hook. An
# hour is an upper bound for a root, its packages and SCRIPT.
# shellcheck disable=SC2016 # the hook is for mmdebstrap's sh, with the root as $1
timeout 3600 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_ROOT_SELF="$(realpath "${BASH_SOURCE[0]}")" \
    DEBIAN_ROOT_SOURCE="$(realpath "$source")" DEBIAN_ROOT_SCRIPT="$script" DEBIAN_ROOT_VARIANT="$variant" \
    ${WORDLIST_EXPECTED_SKIPS+"WORDLIST_EXPECTED_SKIPS=$WORDLIST_EXPECTED_SKIPS"} mmdebstrap --mode=unshare --variant="$variant" --format=null --skip=cleanup \
    "${options[@]}" --customize-hook='bash "$DEBIAN_ROOT_SELF" --inside "$1"' \
    "$release" /dev/null "$mirror"
