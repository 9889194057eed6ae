// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// Loaded with LD_PRELOAD into a dynamically linked program, it stands between
// the C library's start-up and the program's main:
// - It shows "main" and a line feed as main begins, in one write(2), on
//   descriptor 3, the log a harness::Child has beside the program's streams.
// - It gives main, with its argc, an argv and an environment that point at a
//   page that cannot be read, so that a main that looks at either dies by
//   SIGSEGV. What the C library keeps of them, environ among it, is left
//   as it was.
// A static program runs main without it.

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace {

using Main = int (*)(int, char**, char**);
Main programMain = nullptr;

constexpr std::size_t kPage = 4096;
alignas(kPage) std::array<char*, kPage / sizeof(char*)> unreadable{};

// On the log, in one write(2), made directly: the C library's may be what a
// case looks at.
void show(std::string_view text)
{
    constexpr int log = 3;
    ::syscall(SYS_write, log, text.data(), text.size());
}

int startMain(int argc, char** /*argv*/, char** /*envp*/)
{
    if (::mprotect(unreadable.data(), kPage, PROT_NONE) != 0) {
        show("main_guard: the page for main's arguments cannot be made unreadable\n");
        ::_exit(125);
    }
    show("main\n");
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
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
