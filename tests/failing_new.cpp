// Replaces the global operator new for the allocation-failure tests: with
// WORDLIST_FAIL_NEW=k in the environment, the k-th call throws
// std::bad_alloc as an exhausted free store would. Unset or 0, none fails.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

unsigned long failingCall()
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
    if (++calls == failingCall()) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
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
