// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

// What an x86_64 ELF program or object file is, as its file says: whether a
// program has a program interpreter, as a dynamically linked one does; the
// symbols it imports from the shared libraries it is linked with; what it
// runs before its main; and what an object file brings to a program.
// Each throws std::runtime_error where path is no 64-bit ELF file that can
// be read, or its tables run past its end.

#ifndef WORDLIST_TESTS_HARNESS_BINARY_H
#define WORDLIST_TESTS_HARNESS_BINARY_H

#include <ostream>
#include <string>
#include <vector>

namespace harness {

bool hasInterpreter(const std::string& path);
// The names of the symbols it takes from the shared libraries, without their
// versions: the undefined symbols of its dynamic symbol table, and the data
// it reaches by copy relocations; none for a static program.
std::vector<std::string> importsOf(const std::string& path);

// What a program's file says is run before its main, and what can stand in
// for a library's function there.
struct StartUp {
    // PT_INTERP's, or "".
    std::string interpreter;
    // DT_NEEDED's, in order; then DT_RPATH's, DT_RUNPATH's, DT_AUDIT's and
    // DT_DEPAUDIT's, as "RUNPATH dir".
    std::vector<std::string> libraries;
    // Each function of .preinit_array, .init_array and .ctors, in order, and
    // the .init function: as "init_array: frame_dummy, 0 bytes", by the
    // symbol at its address and that symbol's size, or "init_array: a
    // function" where the file has no symbol table; and "init: 23 bytes".
    std::vector<std::string> runs;
    // The resolver of each IRELATIVE relocation, which start-up calls, by the
    // same words, or "a resolver".
    std::vector<std::string> resolvers;
    // The names of the symbols its dynamic symbol table defines, which the
    // shared libraries' calls find before their own, in order.
    std::vector<std::string> exported;
    // Of the functions that the toolchain's start-up calls where a program
    // defines them (__gmon_start__, _ITM_registerTMCloneTable), those it
    // defines, as its symbol tables say.
    std::vector<std::string> hooks;
    // Whether the file has a symbol table to name functions by.
    bool symbols = false;

    friend bool operator==(const StartUp& a, const StartUp& b);
    friend bool operator!=(const StartUp& a, const StartUp& b) { return !(a == b); }
};
std::ostream& operator<<(std::ostream& os, const StartUp& startUp);
StartUp startUpOf(const std::string& path);
// The same, as a file without a symbol table says it.
StartUp unnamed(StartUp startUp);

// What an object file brings to a program.
struct Object {
    // The symbols it takes from elsewhere, in order.
    std::vector<std::string> undefined;
    // The global and weak symbols it defines but the functions of C++, by
    // their mangled names, and clang's helpers (__clang_*), in a COMDAT
    // group, where a compiler puts inline functions and templates; and those
    // of type IFUNC, whose resolvers start-up runs.
    std::vector<std::string> globals;
    std::vector<std::string> resolvers;
    // The kinds of its sections, each name up to its second dot: .text,
    // .rodata, .init_array.
    std::vector<std::string> sections;
    // Its sections that are run before main, .preinit_array, .init_array,
    // .ctors and .init, each with its size, and the size of each function
    // they name: "init_array: 8 bytes, a function of 43 bytes".
    std::vector<std::string> startUp;
    // Where it holds no machine code, as with -flto, why; or "".
    std::string noCode;
};
Object objectOf(const std::string& path);

} // namespace harness

#endif
