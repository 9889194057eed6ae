// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "binary.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace harness {

namespace {

// Loads a whole ELF file into memory and answers questions about it from its own tables. Both
// functions build an Image, whose constructor turns away what isn't 64-bit ELF, then step through
// the program headers or the section headers with at(), which checks the bounds of each entry it
// copies out. Nothing is kept between calls, and a malformed table ends in a std::runtime_error.
struct Image {
    std::string bytes;
    Elf64_Ehdr header{};

    explicit Image(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        // A file that didn't open leaves bytes empty and is caught here too. The size test has to
        // come first, as it keeps the read of EI_CLASS in range.
        if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 ||
            bytes[EI_CLASS] != ELFCLASS64) {
            throw std::runtime_error(path + " is no 64-bit ELF file that can be read");
        }
        std::memcpy(&header, bytes.data(), sizeof header);
    }

    // The entry of type T at offset, or a throw where it lies outside.
    template <class T> [[nodiscard]] T at(std::uint64_t offset) const
    {
        // Subtracting only after the first test keeps a huge offset from wrapping round. With 100
        // bytes and a 56-byte entry, offset 44 passes and 45 throws.
        if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
            throw std::runtime_error("an ELF file's table runs past its end");
        }
        T entry{};
        // Copied, since an offset from the file need not be aligned for T.
        std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        return entry;
    }
};

} // namespace

bool hasInterpreter(const std::string& path)
{
    const Image image(path);
    for (unsigned i = 0; i < image.header.e_phnum; ++i) {
        const auto segment = image.at<Elf64_Phdr>(image.header.e_phoff +
                                                  std::uint64_t{i} * image.header.e_phentsize);
        if (segment.p_type == PT_INTERP) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> importsOf(const std::string& path)
{
    const Image image(path);
    const auto section = [&image](unsigned i) {
        return image.at<Elf64_Shdr>(image.header.e_shoff +
                                    std::uint64_t{i} * image.header.e_shentsize);
    };
    const auto name = [&image, &path](const Elf64_Shdr& strings, const Elf64_Sym& symbol) {
        const std::size_t from = strings.sh_offset + symbol.st_name;
        const std::size_t end = image.bytes.find('\0', from);
        // A start past the end of the file makes find return npos, so this test also keeps substr
        // from throwing.
        if (symbol.st_name >= strings.sh_size || end == std::string::npos) {
            throw std::runtime_error(path + ": a symbol's name runs past its table");
        }
        return image.bytes.substr(from, end - from);
    };
    std::vector<std::string> names;
    for (unsigned i = 0; i < image.header.e_shnum; ++i) {
        const Elf64_Shdr table = section(i);
        if (table.sh_type != SHT_DYNSYM && table.sh_type != SHT_RELA) {
            continue;
        }
        // A relocation table names its symbol table; the symbol table, its
        // strings.
        const Elf64_Shdr symbols = table.sh_type == SHT_DYNSYM ? table : section(table.sh_link);
        // An entry size of 0 would keep the loop below from ever advancing.
        if (symbols.sh_type != SHT_DYNSYM || table.sh_entsize == 0) {
            continue;
        }
        const Elf64_Shdr strings = section(symbols.sh_link);
        const auto symbol = [&image, &symbols](std::uint64_t index) {
            return image.at<Elf64_Sym>(symbols.sh_offset + index * symbols.sh_entsize);
        };
        for (std::uint64_t at = 0; at + table.sh_entsize <= table.sh_size; at += table.sh_entsize) {
            if (table.sh_type == SHT_DYNSYM) {
                const Elf64_Sym entry = symbol(at / table.sh_entsize);
                // The first entry of a symbol table is undefined and nameless, so it is passed
                // over.
                if (entry.st_shndx == SHN_UNDEF && entry.st_name != 0) {
                    names.push_back(name(strings, entry));
                }
                continue;
            }
            // A program's own code reaches a library's data by a copy
            // relocation: the symbol is defined in the program, and the
            // library's data copied there at start-up.
            const auto relocation = image.at<Elf64_Rela>(table.sh_offset + at);
            // The low 32 bits of r_info are the type, the high 32 the symbol's index: 0x700000005
            // is a copy relocation, type 5, of symbol 7.
            if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_COPY) {
                names.push_back(name(strings, symbol(ELF64_R_SYM(relocation.r_info))));
            }
        }
    }
    return names;
}

} // namespace harness
