// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Replaces every replaceable form of the global operator new and delete, for
// the allocation-failure tests. With WORDLIST_FAIL_NEW=k in the environment,
// the k-th call of any form and every later one find the free store
// exhausted: like the standard operator new, each calls the installed
// new-handler until that handler ends the process, and where none is
// installed, the throwing forms throw std::bad_alloc and the nothrow forms
// return null. Unset or 0, no call fails. Every allocation that succeeds
// leaves errno at ENOMEM, as glibc's malloc may, so that a program that reads
// errno too late reads the wrong reason. Once the store has been found
// exhausted, a program that ends by exit(3), which runs static destructors,
// rather than by _Exit(2), writes "exit once the free store ran out" on
// stderr as it ends.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

#include <unistd.h>

namespace {

// Read as the program starts, before main, where main_guard shows no call of
// getenv: a case that shows that main asks for no variable runs this build
// too. Before then, no call fails or counts.
const unsigned long kFirstFailingCall = [] {
    const char* value = std::getenv("WORDLIST_FAIL_NEW"); // NOLINT(concurrency-mt-unsafe)
    return value == nullptr ? 0UL : std::strtoul(value, nullptr, 10);
}();

unsigned long firstFailingCall()
{
    return kFirstFailingCall;
}

unsigned long calls = 0;
bool exhaustedOnce = false;

// Its destructor runs at exit(3), and not at _Exit(2).
struct AtExit {
    AtExit() = default;
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;
    AtExit(AtExit&&) = delete;
    AtExit& operator=(AtExit&&) = delete;
    ~AtExit()
    {
        constexpr std::string_view said = "exit once the free store ran out\n";
        if (exhaustedOnce && ::write(STDERR_FILENO, said.data(), said.size()) < 0) {
            // Nothing is left to tell.
        }
    }
} atExit;

void* tryAllocate(std::size_t size, std::size_t alignment)
{
    if (size == 0) {
        size = 1;
    }
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size); // NOLINT(cppcoreguidelines-no-malloc)
    }
    // aligned_alloc takes a size that is a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate(std::size_t size, std::size_t alignment)
{
    const bool exhausted = firstFailingCall() != 0 && ++calls >= firstFailingCall();
    exhaustedOnce = exhaustedOnce || exhausted;
    for (;;) {
        if (!exhausted) {
            if (void* p = tryAllocate(size, alignment)) {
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

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t value(std::align_val_t alignment)
{
    return static_cast<std::size_t>(alignment);
}

// Memory from every form above comes from malloc or aligned_alloc, so it goes
// back to free.
void release(void* p) noexcept
{
    std::free(p); // NOLINT(cppcoreguidelines-no-malloc)
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size, 0);
}

void* operator new[](std::size_t size)
{
    return allocate(size, 0);
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return allocateOrNull(size, 0);
}

void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept
{
    return allocateOrNull(size, 0);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, value(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, value(alignment));
}

void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& /*tag*/) noexcept
{
    return allocateOrNull(size, value(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& /*tag*/) noexcept
{
    return allocateOrNull(size, value(alignment));
}

void operator delete(void* p) noexcept
{
    release(p);
}

void operator delete[](void* p) noexcept
{
    release(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept
{
    release(p);
}

void operator delete[](void* p, std::size_t /*size*/) noexcept
{
    release(p);
}

void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept
{
    release(p);
}

void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept
{
    release(p);
}

void operator delete(void* p, std::align_val_t /*alignment*/) noexcept
{
    release(p);
}

void operator delete[](void* p, std::align_val_t /*alignment*/) noexcept
{
    release(p);
}

void operator delete(void* p, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept
{
    release(p);
}

void operator delete[](void* p, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept
{
    release(p);
}

void operator delete(void* p, std::align_val_t /*alignment*/,
                     const std::nothrow_t& /*tag*/) noexcept
{
    release(p);
}

void operator delete[](void* p, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*tag*/) noexcept
{
    release(p);
}
