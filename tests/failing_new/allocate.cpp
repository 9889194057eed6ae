// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// The child the failing allocator's tests run, linked with it: makes one
// allocation with the form of operator new its first argument names, before
// any other, and says how that went on stdout.
//   allocate FORM [handler]
// FORM: new, new[], nothrow, nothrow[], aligned, aligned[], aligned-nothrow or
// aligned-nothrow[]. With "handler", a new-handler that says "handler" and
// exits with status 3 by _Exit(2) is installed first; with "exit-handler",
// one that does so by exit(3). The form says "allocated, errno E", E the
// errno it left, and the program exits 0 where it returns memory, which it
// gives back with the matching operator delete, "null" and 4 where it
// returns null, and "bad_alloc" and 5 where it throws std::bad_alloc.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::size_t kSize = 40;
constexpr std::align_val_t kAlignment{64};

void say(const char* text)
{
    const std::size_t size = std::strlen(text);
    if (::write(1, text, size) != static_cast<ssize_t>(size)) {
        std::_Exit(2);
    }
}

[[noreturn]] void handler()
{
    say("handler\n");
    std::_Exit(3);
}

[[noreturn]] void exitHandler()
{
    say("handler\n");
    std::exit(3); // NOLINT(concurrency-mt-unsafe): one thread
}

// Each form, and the operator delete that takes back what it returns.
struct Form {
    const char* name;
    void* (*allocate)();
    void (*release)(void*);
};

const std::array<Form, 8>& forms()
{
    static const std::array<Form, 8> all = {{
        {"new", [] { return ::operator new(kSize); }, [](void* p) { ::operator delete(p); }},
        {"new[]", [] { return ::operator new[](kSize); }, [](void* p) { ::operator delete[](p); }},
        {"nothrow", [] { return ::operator new(kSize, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }},
        {"nothrow[]", [] { return ::operator new[](kSize, std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }},
        {"aligned", [] { return ::operator new(kSize, kAlignment); },
         [](void* p) { ::operator delete(p, kAlignment); }},
        {"aligned[]", [] { return ::operator new[](kSize, kAlignment); },
         [](void* p) { ::operator delete[](p, kAlignment); }},
        {"aligned-nothrow", [] { return ::operator new(kSize, kAlignment, std::nothrow); },
         [](void* p) { ::operator delete(p, kAlignment, std::nothrow); }},
        {"aligned-nothrow[]", [] { return ::operator new[](kSize, kAlignment, std::nothrow); },
         [](void* p) { ::operator delete[](p, kAlignment, std::nothrow); }},
    }};
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        say("usage: allocate FORM [handler]\n");
        return 64;
    }
    if (argc > 2 && std::strcmp(argv[2], "handler") == 0) {
        std::set_new_handler(handler);
    } else if (argc > 2 && std::strcmp(argv[2], "exit-handler") == 0) {
        std::set_new_handler(exitHandler);
    }
    const auto* form = std::find_if(forms().begin(), forms().end(), [&argv](const Form& f) {
        return std::strcmp(f.name, argv[1]) == 0;
    });
    if (form == forms().end()) {
        say("unknown form\n");
        return 64;
    }
    int error = 0;
    try {
        errno = 0;
        void* p = form->allocate();
        error = errno;
        if (p == nullptr) {
            say("null\n");
            return 4;
        }
        form->release(p);
    } catch (const std::bad_alloc&) {
        say("bad_alloc\n");
        return 5;
    }
    const std::array<char, 2> digits = {static_cast<char>('0' + error / 10 % 10),
                                        static_cast<char>('0' + error % 10)};
    say("allocated, errno ");
    say(std::string(digits.begin(), digits.end()).c_str());
    say("\n");
    return 0;
}
