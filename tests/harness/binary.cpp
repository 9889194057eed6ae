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

struct Image {
    std::string bytes;
    Elf64_Ehdr header{};

    explicit Image(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 ||
            bytes[EI_CLASS] != ELFCLASS64) {
            throw std::runtime_error(path + " is no 64-bit ELF file that can be read");
        }
        std::memcpy(&header, bytes.data(), sizeof header);
    }

    // The entry of type T at offset, or a throw where it lies outside.
    template <class T> [[nodiscard]] T at(std::uint64_t offset) const
    {
        if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
            throw std::runtime_error("an ELF file's table runs past its end");
        }
        T entry{};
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
    std::vector<std::string> names;
    for (unsigned i = 0; i < image.header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize == 0) {
            continue;
        }
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::uint64_t at = 0; at + symbols.sh_entsize <= symbols.sh_size;
             at += symbols.sh_entsize) {
            const auto symbol = image.at<Elf64_Sym>(symbols.sh_offset + at);
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 ||
                symbol.st_name >= strings.sh_size) {
                continue;
            }
            const std::size_t from = strings.sh_offset + symbol.st_name;
            const std::size_t end = image.bytes.find('\0', from);
            if (end == std::string::npos) {
                throw std::runtime_error(path + ": a symbol's name runs past the file's end");
            }
            names.push_back(image.bytes.substr(from, end - from));
        }
    }
    return names;
}

} // namespace harness
