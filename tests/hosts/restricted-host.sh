#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# Runs COMMAND as on a build host that is not a developer's machine: as the
# user nobody, under a hard address-space limit of 16 GiB, with TMPDIR at
# DIR/tmp and /tmp read-only, pidfd_open and close_range refused with EPERM
# by a seccomp filter, as on Linux before 5.3 and 5.11 or under a container's
# profile, and no pseudo-terminals (an empty /dev/pts). DIR, which it gives to
# nobody, is where COMMAND can write; HOME is DIR too. With KERNEL, the
# filter also refuses, with EINVAL:
#   no-seccomp   the seccomp call, as a kernel built without seccomp filters
#                does
#   no-continue  a supervisor's answer to a call handed to it, as Linux
#                before 5.5 does to one that lets the call go on
# Needs root, for the mount namespace, and python3-seccomp.
# Usage: tests/hosts/restricted-host.sh [--kernel=KERNEL] DIR COMMAND [ARG...]
set -Eeuo pipefail
trap 'echo "restricted-host: FAILED: $BASH_COMMAND (line $LINENO)" >&2' ERR

if [[ ${1-} != --inside ]]; then
    kernel=""
    if [[ ${1-} == --kernel=* ]]; then
        kernel=${1#--kernel=}
        shift
    fi
    [[ $kernel =~ ^(|no-seccomp|no-continue)$ && $# -ge 2 ]] || {
        echo "usage: tests/hosts/restricted-host.sh [--kernel=no-seccomp|no-continue] DIR COMMAND [ARG...]" >&2
        exit 2
    }
    # Which the check of the host reads too.
    export RESTRICTED_KERNEL=$kernel
    ((EUID == 0)) || { echo "restricted-host: needs root, for a mount namespace" >&2; exit 1; }
    dir=$(realpath -e -- "$1")
    shift
    mkdir -p "$dir/tmp"
    chown -R nobody:nogroup "$dir"
    exec unshare --mount --propagation private -- bash "${BASH_SOURCE[0]}" --inside "$dir" "$@"
fi

dir=$2
shift 2
# DIR stays writable even where it lies under /tmp: a mount of its own keeps
# its flags when the one above it becomes read-only.
mount --bind "$dir" "$dir"
mount --rbind /tmp /tmp
mount -o remount,bind,ro /tmp
mount -t tmpfs -o mode=755 none /dev/pts
exec setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    env HOME="$dir" TMPDIR="$dir/tmp" \
    prlimit --as=$((16 << 30)) -- \
    /usr/bin/python3 -c '
import errno, os, seccomp, sys
refuse = seccomp.SyscallFilter(defaction=seccomp.ALLOW)
refuse.add_rule(seccomp.ERRNO(errno.EPERM), "pidfd_open")
refuse.add_rule(seccomp.ERRNO(errno.EPERM), "close_range")
kernel = os.environ["RESTRICTED_KERNEL"]
if kernel == "no-seccomp":
    refuse.add_rule(seccomp.ERRNO(errno.EINVAL), "seccomp")
elif kernel == "no-continue":
    SECCOMP_IOCTL_NOTIF_SEND = 0xC0182101
    refuse.add_rule(seccomp.ERRNO(errno.EINVAL), "ioctl",
                    seccomp.Arg(1, seccomp.EQ, SECCOMP_IOCTL_NOTIF_SEND))
refuse.load()
os.execvp(sys.argv[1], sys.argv[1:])
' "$@"
