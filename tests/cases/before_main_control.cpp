// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// A program built as the program is, that runs code of its own before main
// in each way an object file can have it run: a function of .preinit_array,
// a constructor, a variable with a dynamic initialisation, the resolver of
// an ifunc, a function of the C library's, defined anew, which the C library
// would call in its place, a function that the toolchain's start-up calls
// where it is defined, inline, and an entry of a section that start-up reads.
// It is never run: the checks of construction_test.cpp read its object file
// and its program's file.

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void early()
{
    std::cout << "early" << std::endl; // NOLINT(performance-avoid-endl)
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const preinit)() = early;

// crtbegin's frame_dummy reads it.
[[gnu::used, gnu::section(".tm_clone_table")]] void* tmClone[2] = {nullptr, nullptr};

[[gnu::constructor]] void constructed()
{
    early();
}

const char* const separator = std::getenv("SEPARATOR"); // NOLINT(concurrency-mt-unsafe)

} // namespace

extern "C" {

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the C library's name
char* secure_getenv(const char* /*name*/) noexcept
{
    return nullptr;
}

// crti's _init calls it where it is defined.
[[gnu::used, gnu::visibility("hidden")]] inline void
__gmon_start__() // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
{
    early();
}

using Chosen = void (*)();
Chosen resolveChosen()
{
    return early;
}

[[gnu::ifunc("resolveChosen")]] void chosen();
}

int main()
{
    chosen();
    std::cout << (separator != nullptr) << std::endl; // NOLINT(performance-avoid-endl)
}
