// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Replaces the global operator new for the allocation-failure tests. With
// WORDLIST_FAIL_NEW=k in the environment, the k-th call and every later one
// find the free store exhausted: like the standard operator new, each calls
// the installed new-handler until that handler ends the process, and throws
// std::bad_alloc only where none is installed. Unset or 0, no call fails.
// Every allocation that succeeds leaves errno at ENOMEM, as glibc's malloc
// may, so that a program that reads errno too late reads the wrong reason.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

unsigned long firstFailingCall()
{
    static const unsigned long k = [] {
        const char* value = std::getenv("WORDLIST_FAIL_NEW");
        return value == nullptr ? 0UL : std::strtoul(value, nullptr, 10);
    }();
    return k;
}

unsigned long calls = 0;

} // namespace

void* operator new(std::size_t size)
{
    const bool exhausted = firstFailingCall() != 0 && ++calls >= firstFailingCall();
    for (;;) {
        if (!exhausted) {
            if (void* p = std::malloc(size == 0 ? 1 : size)) {
                errno = ENOMEM;
                return p;
            }
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        // An exhausted store stays exhausted here, so only a handler that
        // ends the process ends this loop.
        handler();
    }
}

// Memory from the operator new above comes from malloc, so it goes back there.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept
{
    std::free(p);
}
