#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs SCRIPT with bash in /src of a fresh minimal root of the Debian release
# RELEASE (a codename, such as bullseye), made in DIR with debootstrap, with
# PACKAGES installed there by apt-get, as a user would, and the source tree
# SOURCE copied to /src; /proc and /dev are mounted, and nothing of the
# caller's environment but PATH, HOME and LANG reaches it. The packages come
# from the Debian mirror this machine's apt takes its own from. Where that
# mirror no longer serves RELEASE, it says so and exits with status 3.
# Needs root, for debootstrap, chroot and the mount namespace.
# Usage: tests/debian-root.sh RELEASE DIR SOURCE PACKAGES SCRIPT
set -Eeuo pipefail
trap 'echo "debian-root: FAILED: $BASH_COMMAND (line $LINENO)" >&2' ERR

if [[ ${1-} != --inside ]]; then
    (($# == 5)) || {
        echo "usage: tests/debian-root.sh RELEASE DIR SOURCE PACKAGES SCRIPT" >&2
        exit 2
    }
    release=$1 dir=$2 source=$3 packages=$4 script=$5
    ((EUID == 0)) || { echo "debian-root: needs root, for debootstrap and chroot" >&2; exit 1; }
    # shellcheck disable=SC2016 # $(REPO_URI) is apt's field, not an expansion
    mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' | head -n 1)
    [[ -n $mirror ]] || { echo "debian-root: apt uses no Debian mirror here" >&2; exit 1; }
    if ! wget -q -O /dev/null "${mirror}dists/$release/Release"; then
        if wget -q -O /dev/null "${mirror}dists/stable/Release"; then
            echo "debian-root: the mirror $mirror no longer serves Debian $release" >&2
            exit 3
        fi
        echo "debian-root: the mirror $mirror does not answer" >&2
        exit 1
    fi
    rm -rf "$dir"
    echo "+ debootstrap --variant=minbase $release $dir $mirror"
    debootstrap --variant=minbase "$release" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
        { tail -n 20 "$dir.debootstrap.log" >&2; exit 1; }
    mkdir "$dir/src"
    tar -C "$source" --exclude=./build --exclude=./.git --exclude=./Testing -cf - . |
        tar -xf - -C "$dir/src"
    exec unshare --mount --pid --fork --propagation private -- \
        bash "${BASH_SOURCE[0]}" --inside "$dir" "$packages" "$script"
fi

dir=$2 packages=$3 script=$4
mount -t proc proc "$dir/proc"
mount --rbind /dev "$dir/dev"
mount -t tmpfs tmpfs "$dir/tmp"
inside=(chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
        LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
echo "+ apt-get install $packages"
"${inside[@]}" sh -c "apt-get update -q && apt-get install -y -q $packages" \
    >"$dir/apt.log" 2>&1 || { tail -n 20 "$dir/apt.log" >&2; exit 1; }
# shellcheck disable=SC2016 # the script is for the shell in the root
"${inside[@]}" sh -c '. /etc/os-release && echo "in $PRETTY_NAME:" &&
    cmake --version | head -n 1 && g++ --version | head -n 1 && ldd --version | head -n 1'
exec "${inside[@]}" bash -euc "cd /src && $script"
