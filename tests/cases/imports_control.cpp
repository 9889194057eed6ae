// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A program built as the program is, that does what the program may not: it
// reads a file, the environment, the locale and the clock, and sleeps, by
// the libraries, and asks the kernel for its process and reads the clock by
// instructions of its own. It is never run: the ByConstruction cases read
// its imports, and its object's undefined symbols and instructions.

#include <sys/syscall.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <string>
#include <thread>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

int main()
{
    long pid = SYS_getpid;
    // NOLINTNEXTLINE(hicpp-no-assembler): a call made without the C library
    asm volatile("syscall" : "+a"(pid) : : "rcx", "r11", "memory");
    const unsigned long long ticks = __builtin_ia32_rdtsc();
    std::ifstream file("/etc/hostname");
    std::string line;
    std::getline(file, line);
    std::locale::global(std::locale(""));
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe): one thread
    std::cout << line << (environ[0] != nullptr) << (home != nullptr)
              << now.time_since_epoch().count() << pid << ticks << std::endl;
}
