// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What an x86_64 ELF program is, as its file says: whether it has a program
// interpreter, as a dynamically linked program does, and the symbols it
// imports from the shared libraries it is linked with.

#ifndef WORDLIST_TESTS_HARNESS_BINARY_H
#define WORDLIST_TESTS_HARNESS_BINARY_H

#include <string>
#include <vector>

namespace harness {

// Throw std::runtime_error where path is no 64-bit ELF file that can be read.
bool hasInterpreter(const std::string& path);
// The names of the symbols it takes from the shared libraries, without their
// versions: the undefined symbols of its dynamic symbol table, and the data
// it reaches by copy relocations; none for a static program.
std::vector<std::string> importsOf(const std::string& path);

} // namespace harness

#endif
