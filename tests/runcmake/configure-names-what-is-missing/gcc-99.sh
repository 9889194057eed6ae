#!/bin/sh
# SPDX-FileCopyrightText: 2026 The wordlist authors
# SPDX-License-Identifier: MIT

# g++, but that its C++ library lies where GCC 99's would: a compiler whose
# static C++ library comes in the package libstdc++-99-dev.
set -eu
if [ "$*" = -print-file-name=libstdc++.so ]; then
    echo /usr/lib/gcc/x86_64-linux-gnu/99/libstdc++.so
else
    exec g++ "$@"
fi
