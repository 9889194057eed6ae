// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Loaded with LD_PRELOAD into a dynamically linked program, in place of the
// C library's write(2): with WORDLIST_SHORT_WRITE=N in the environment, the
// first write on stderr of more than N bytes writes only its first N, as a
// write to a pipe with that much room does, and returns N. Every other write
// goes through unchanged. The C library's own writes, such as those of its
// streams, do not come here.

#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace {

std::size_t room()
{
    static const std::size_t bytes = [] {
        const char* value = std::getenv("WORDLIST_SHORT_WRITE"); // NOLINT(concurrency-mt-unsafe)
        return value == nullptr ? 0UL : std::strtoul(value, nullptr, 10);
    }();
    return bytes;
}

bool cut = false;

} // namespace

// The C library names the parameters with reserved names, which are not ours to use.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* buffer, std::size_t size)
{
    if (fd == STDERR_FILENO && !cut && room() > 0 && size > room()) {
        cut = true;
        size = room();
    }
    return ::syscall(SYS_write, fd, buffer, size);
}
