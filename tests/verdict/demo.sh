#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# The demo checks' command: CHECK passes, cannot run for want of demo, or
# prints what looks like a skip and then fails, saying so or not.
# Usage: tests/verdict/demo.sh CHECK
set -Eeuo pipefail
# shellcheck source=cmake/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../cmake/checks.sh"
case $1 in
    passes) echo "the demo passes" ;;
    unmet)
        echo "a line before the probe"
        unmet demo "the probe for demo finds none"
        ;;
    fails-after-a-skip-line)
        echo "SKIPPED: needs demo: a line that a program the check ran wrote"
        echo "demo: and then the check failed" >&2
        exit 1
        ;;
    fails-silently-after-a-skip-line)
        echo "SKIPPED: needs demo: a line that a program the check ran wrote"
        exit 3
        ;;
    *) exit 2 ;;
esac
