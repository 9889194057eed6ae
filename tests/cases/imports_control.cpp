// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A program built as the program is, that does what the program may not: it
// reads a file, the environment, the locale and the clock, and sleeps. It is
// never run: ByConstruction.AProgramThatReadsOrWaitsIsNamed reads its imports.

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
    std::ifstream file("/etc/hostname");
    std::string line;
    std::getline(file, line);
    std::locale::global(std::locale(""));
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe): one thread
    std::cout << line << (environ[0] != nullptr) << (home != nullptr)
              << now.time_since_epoch().count() << std::endl;
}
