/* SPDX-FileCopyrightText: 2026 The wordlist authors
   SPDX-License-Identifier: MIT */

/* The floor the benchmark measures against: a static program whose whole
   work is one write(2) of the same 22 bytes. */
#include <unistd.h>

int main(void)
{
    static const char line[] = "four, three, two, one\n";
    return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
