// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Loaded with LD_PRELOAD into a dynamically linked program, it stands between
// the C library's start-up and the program's main:
// - It shows what no stream of the program shows, on descriptor 3, the log a
//   harness::Child has beside the program's streams, a line each in one
//   write(2): "main" as main begins, and then every call of getenv(3) and
//   secure_getenv(3), as "getenv(NAME)" or "secure_getenv(NAME)", which
//   returns what the C library's own returns. The calls before main, such as
//   those of the C and C++ libraries as they start, show nothing.
// - It gives main, with its argc, an argv and an environment that point at a
//   page that cannot be read, so that a main that looks at either dies by
//   SIGSEGV. What the C library keeps of them, environ among it, is left
//   as it was.
// A static program runs main, and makes its calls, without it.

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace {

using Main = int (*)(int, char**, char**);
Main programMain = nullptr;
bool inMain = false;

constexpr std::size_t kPage = 4096;
alignas(kPage) std::array<char*, kPage / sizeof(char*)> unreadable{};

// Composed without the free store, which a program's own operator new may
// stand for.
void show(std::initializer_list<const char*> parts)
{
    if (!inMain) {
        return;
    }
    std::array<char, 256> text{};
    std::size_t size = 0;
    for (const char* part : parts) {
        const std::size_t length = std::min(std::strlen(part), text.size() - size);
        std::memcpy(text.data() + size, part, length);
        size += length;
    }
    constexpr int log = 3;
    ::syscall(SYS_write, log, text.data(), size);
}

int startMain(int argc, char** /*argv*/, char** /*envp*/)
{
    if (::mprotect(unreadable.data(), kPage, PROT_NONE) != 0) {
        show({"main_guard: the page for main's arguments cannot be made unreadable\n"});
        ::_exit(125);
    }
    inMain = true;
    show({"main\n"});
    const int status = programMain(argc, unreadable.data(), unreadable.data());
    // What runs at exit may read every page of the program's, as
    // LeakSanitizer does.
    ::mprotect(unreadable.data(), kPage, PROT_READ | PROT_WRITE);
    return status;
}

template <class Function> Function next(const char* name)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's result
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// The C library names the parameters with reserved names, which are not ours to use.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

// What a program's start-up calls to run main: here, main by way of
// startMain.
int __libc_start_main(Main main, int argc, char** argv, Main init, void (*fini)(),
                      void (*rtldFini)(), void* stackEnd)
{
    using Start = int (*)(Main, int, char**, Main, void (*)(), void (*)(), void*);
    programMain = main;
    return next<Start>("__libc_start_main")(startMain, argc, argv, init, fini, rtldFini, stackEnd);
}

char* getenv(const char* name) noexcept
{
    show({"getenv(", name, ")\n"});
    return next<char* (*)(const char*)>("getenv")(name);
}

char* secure_getenv(const char* name) noexcept
{
    show({"secure_getenv(", name, ")\n"});
    return next<char* (*)(const char*)>("secure_getenv")(name);
}
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
