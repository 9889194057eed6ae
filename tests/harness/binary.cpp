// SPDX-FileCopyrightText: 2026 The wordlist authors
// SPDX-License-Identifier: MIT

#include "binary.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace harness {

namespace {

// Reads 64-bit ELF files as plain bytes and reports what they bring to a program. Image loads a
// whole file once, and bounds-checked lookups of sections, segments, tables and strings go through
// it. importsOf, startUpOf and hasInterpreter each build an Image from a path and hand it to small
// readers that each answer one question. objectOf goes through ObjectFile, which indexes the
// symbols, relocations and COMDAT groups in its constructor, then follows the start-up sections to
// the functions they reach.
struct Image {
    std::string path;
    std::string bytes;
    Elf64_Ehdr header{};

    // A file that cannot be opened leaves bytes empty, so it fails the same size test as a
    // truncated one and gets the same error.
    explicit Image(std::string file) : path(std::move(file))
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The size test must come first: it is what lets the class byte be indexed and the header
        // be copied below without reading past the end.
        if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 ||
            bytes[EI_CLASS] != ELFCLASS64) {
            throw std::runtime_error(path + " is no 64-bit ELF file that can be read");
        }
        std::memcpy(&header, bytes.data(), sizeof header);
    }

    // The entry of type T at offset, or a throw where it lies outside.
    template <class T> [[nodiscard]] T at(std::uint64_t offset) const
    {
        // The offset is compared with the size before the subtraction, which would otherwise wrap
        // for an offset past the end. With 100 bytes and a 64-byte T, offset 40 leaves 60 and
        // throws, while offset 36 leaves 64 and is read.
        if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) {
            throw std::runtime_error(path + ": a table runs past the end of the file");
        }
        // Copied out rather than read through a cast pointer, as an offset taken from the file
        // need not be aligned for T.
        T entry{};
        std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        return entry;
    }

    [[nodiscard]] unsigned sections() const { return header.e_shnum; }
    [[nodiscard]] Elf64_Shdr section(unsigned i) const
    {
        // The stride is the file's own e_shentsize, not sizeof(Elf64_Shdr). The index is widened
        // to 64 bits first so that the product is not computed in 32. An index past the table is
        // not refused here, only a read past the end of the file.
        return at<Elf64_Shdr>(header.e_shoff + std::uint64_t{i} * header.e_shentsize);
    }
    [[nodiscard]] std::vector<Elf64_Phdr> segments() const
    {
        std::vector<Elf64_Phdr> all;
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            all.push_back(at<Elf64_Phdr>(header.e_phoff + std::uint64_t{i} * header.e_phentsize));
        }
        return all;
    }

    // The string at offset in the string table of section strings.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    [[nodiscard]] std::string string(unsigned strings, std::uint64_t offset) const
    {
        const Elf64_Shdr table = section(strings);
        const std::uint64_t from = table.sh_offset + offset;
        // The search may start beyond the end of the file; find then returns npos, which the test
        // below turns into the throw. That test also refuses an offset at or past the table's
        // size, so a neighbouring section is not taken for the table.
        const std::size_t end = bytes.find('\0', from);
        if (offset >= table.sh_size || end == std::string::npos) {
            throw std::runtime_error(path + ": a name runs past its table");
        }
        return bytes.substr(from, end - from);
    }

    [[nodiscard]] std::string name(const Elf64_Shdr& section) const
    {
        // Section names live in a string table of their own, which the header points to by
        // e_shstrndx; symbol names use the table that their symbol table links to.
        return string(header.e_shstrndx, section.sh_name);
    }

    // The section named name, if there is one.
    [[nodiscard]] std::optional<unsigned> named(const std::string& wanted) const
    {
        for (unsigned i = 0; i < sections(); ++i) {
            if (name(section(i)) == wanted) {
                return i;
            }
        }
        return std::nullopt;
    }

    // The entries of the table in section i, of type T.
    template <class T> [[nodiscard]] std::vector<T> entries(unsigned i) const
    {
        const Elf64_Shdr table = section(i);
        std::vector<T> all;
        // A NOBITS section has a size but no bytes in the file, so its offset must not be read
        // from.
        if (table.sh_type == SHT_NOBITS) {
            return all;
        }
        // Some tables record no entry size. Stepping by zero would never end the loop below, so
        // the size of T stands in.
        const std::uint64_t size = table.sh_entsize == 0 ? sizeof(T) : table.sh_entsize;
        // A last entry that does not fit whole is left out: with 20 bytes and 8-byte entries,
        // offsets 0 and 8 are read, and 16 is not, as 24 exceeds 20.
        for (std::uint64_t offset = 0; offset + sizeof(T) <= table.sh_size; offset += size) {
            all.push_back(at<T>(table.sh_offset + offset));
        }
        return all;
    }
};

// The symbol table of the type given, and its strings, if there is one.
std::optional<std::pair<std::vector<Elf64_Sym>, unsigned>> symbolTable(const Image& image,
                                                                       std::uint32_t type)
{
    for (unsigned i = 0; i < image.sections(); ++i) {
        if (image.section(i).sh_type == type) {
            // For a symbol table, sh_link is the number of the section that holds its strings,
            // ready to be passed to Image::string.
            return std::make_pair(image.entries<Elf64_Sym>(i), image.section(i).sh_link);
        }
    }
    return std::nullopt;
}

// A program's functions by address, as "name, size bytes"; of several
// names for one address, the first in order.
std::map<std::uint64_t, std::string> functionsOf(const Image& image)
{
    std::map<std::uint64_t, std::string> functions;
    // Without a symbol table the map is empty, and called then falls back to its general words for
    // every address.
    const auto table = symbolTable(image, SHT_SYMTAB);
    if (!table) {
        return functions;
    }
    for (const Elf64_Sym& symbol : table->first) {
        const unsigned type = ELF64_ST_TYPE(symbol.st_info);
        // An undefined function has no code in this file, and its value would enter the map as if
        // it were an address here.
        if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF) {
            continue;
        }
        const std::string said = image.string(table->second, symbol.st_name) + ", " +
                                 std::to_string(symbol.st_size) + " bytes";
        const auto [found, added] = functions.emplace(symbol.st_value, said);
        // The smaller text wins, so the result does not depend on the order of the symbol table:
        // "a, 5 bytes" and "b, 5 bytes" at one address give the first, whichever is met first.
        if (!added && said < found->second) {
            found->second = said;
        }
    }
    return functions;
}

// Joins the items as "a; b", or says "none" for an empty list, so that a printed field is never
// blank.
std::string words(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : "; ") + item;
    }
    return text.empty() ? "none" : text;
}

} // namespace

bool hasInterpreter(const std::string& path)
{
    const Image image(path);
    const std::vector<Elf64_Phdr> segments = image.segments();
    return std::any_of(segments.begin(), segments.end(),
                       [](const Elf64_Phdr& segment) { return segment.p_type == PT_INTERP; });
}

namespace {

// The symbol at index of the table symbols, or a throw where there is none.
Elf64_Sym symbolAt(const Image& image, const std::vector<Elf64_Sym>& symbols, std::uint64_t index)
{
    // The index comes from the file's relocation and is checked before the vector is indexed with
    // it.
    if (index >= symbols.size()) {
        throw std::runtime_error(image.path + ": a relocation names no symbol");
    }
    return symbols[index];
}

// The names that the relocation table at i takes by copy relocations: a
// program's own code reaches a library's data so, the symbol defined in the
// program and the library's data copied there at start-up.
void copied(const Image& image, unsigned i, std::vector<std::string>& names)
{
    // A relocation section's sh_link is its symbol table, and that table's own sh_link is its
    // string table, hence the two steps to reach a name. Relocations tied to another kind of table
    // than the dynamic one are passed over.
    const unsigned symbolsAt = image.section(i).sh_link;
    if (image.section(symbolsAt).sh_type != SHT_DYNSYM) {
        return;
    }
    const std::vector<Elf64_Sym> symbols = image.entries<Elf64_Sym>(symbolsAt);
    for (const Elf64_Rela& relocation : image.entries<Elf64_Rela>(i)) {
        if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_COPY) {
            const Elf64_Sym symbol = symbolAt(image, symbols, ELF64_R_SYM(relocation.r_info));
            names.push_back(image.string(image.section(symbolsAt).sh_link, symbol.st_name));
        }
    }
}

} // namespace

std::vector<std::string> importsOf(const std::string& path)
{
    const Image image(path);
    std::vector<std::string> names;
    for (unsigned i = 0; i < image.sections(); ++i) {
        const Elf64_Shdr table = image.section(i);
        if (table.sh_type == SHT_RELA && table.sh_entsize != 0) {
            // Copied symbols count as defined in the program, so the search for undefined symbols
            // below would miss them.
            copied(image, i, names);
        }
        if (table.sh_type != SHT_DYNSYM) {
            continue;
        }
        for (const Elf64_Sym& entry : image.entries<Elf64_Sym>(i)) {
            // The test of st_name passes over the table's null first entry, which is undefined too
            // but names nothing.
            if (entry.st_shndx == SHN_UNDEF && entry.st_name != 0) {
                names.push_back(image.string(table.sh_link, entry.st_name));
            }
        }
    }
    return names;
}

// The field symbols is not compared: it says how much the file could tell, not what is run. Lists
// are compared element by element, so their order counts.
bool operator==(const StartUp& a, const StartUp& b)
{
    return a.interpreter == b.interpreter && a.libraries == b.libraries && a.runs == b.runs &&
           a.resolvers == b.resolvers && a.exported == b.exported && a.hooks == b.hooks;
}

std::ostream& operator<<(std::ostream& os, const StartUp& startUp)
{
    return os << "interpreter: " << (startUp.interpreter.empty() ? "none" : startUp.interpreter)
              << "\n  libraries: " << words(startUp.libraries)
              << "\n  runs: " << words(startUp.runs)
              << "\n  resolvers: " << words(startUp.resolvers)
              << "\n  exported: " << words(startUp.exported)
              << "\n  start-up's hooks defined: " << words(startUp.hooks);
}

namespace {

// Gives the path up to its null byte, which the segment's size includes; kept in the string, it
// would make the path unequal to the same text written as a literal.
std::string interpreterOf(const Image& image)
{
    for (const Elf64_Phdr& segment : image.segments()) {
        if (segment.p_type == PT_INTERP) {
            const std::string text = image.bytes.substr(segment.p_offset, segment.p_filesz);
            return text.substr(0, text.find('\0'));
        }
    }
    return "";
}

// The outer loop goes over the kinds and the inner one over the entries, so the result is grouped
// by kind whatever the file's order: a RUNPATH entry that precedes a NEEDED one is still listed
// after it. The values are offsets into the string table linked to the dynamic section.
std::vector<std::string> librariesOf(const Image& image)
{
    std::vector<std::string> libraries;
    const std::vector<std::pair<std::int64_t, const char*>> kinds = {{DT_NEEDED, ""},
                                                                     {DT_RPATH, "RPATH "},
                                                                     {DT_RUNPATH, "RUNPATH "},
                                                                     {DT_AUDIT, "AUDIT "},
                                                                     {DT_DEPAUDIT, "DEPAUDIT "}};
    for (unsigned i = 0; i < image.sections(); ++i) {
        if (image.section(i).sh_type != SHT_DYNAMIC) {
            continue;
        }
        const std::vector<Elf64_Dyn> entries = image.entries<Elf64_Dyn>(i);
        for (const auto& [kind, prefix] : kinds) {
            for (const Elf64_Dyn& entry : entries) {
                if (entry.d_tag == kind) {
                    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): ELF's own type
                    const std::uint64_t offset = entry.d_un.d_val;
                    libraries.push_back(prefix + image.string(image.section(i).sh_link, offset));
                }
            }
        }
    }
    return libraries;
}

// "array: name, size bytes", or "array: a function" where there is no name.
std::string called(const std::map<std::uint64_t, std::string>& functions, std::uint64_t address,
                   const char* otherwise)
{
    const auto found = functions.find(address);
    return found != functions.end() ? found->second : std::string(otherwise);
}

// Takes the arrays in a fixed order, so the list compares equal between files that lay out their
// sections differently. The functions map must come from the same image, as the addresses are
// looked up in it.
std::vector<std::string> runsOf(const Image& image,
                                const std::map<std::uint64_t, std::string>& functions)
{
    std::vector<std::string> runs;
    for (const char* array : {".preinit_array", ".init_array", ".ctors"}) {
        const std::optional<unsigned> at = image.named(array);
        if (!at) {
            continue;
        }
        for (const std::uint64_t address : image.entries<std::uint64_t>(*at)) {
            // .ctors begins and ends with -1 and 0.
            if (address != 0 && address != ~std::uint64_t{0}) {
                // Adding 1 to the pointer drops the leading dot: ".init_array" is reported as
                // "init_array".
                runs.push_back(std::string(array + 1) + ": " +
                               called(functions, address, "a function"));
            }
        }
    }
    // The .init section holds code rather than addresses, so only its size can be reported.
    if (const std::optional<unsigned> init = image.named(".init")) {
        runs.push_back("init: " + std::to_string(image.section(*init).sh_size) + " bytes");
    }
    return runs;
}

// An IRELATIVE relocation names no symbol: its addend is the resolver's address, which is why that
// is looked up in the functions map.
std::vector<std::string> resolversOf(const Image& image,
                                     const std::map<std::uint64_t, std::string>& functions)
{
    std::vector<std::string> resolvers;
    for (unsigned i = 0; i < image.sections(); ++i) {
        if (image.section(i).sh_type != SHT_RELA) {
            continue;
        }
        for (const Elf64_Rela& relocation : image.entries<Elf64_Rela>(i)) {
            if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_IRELATIVE) {
                resolvers.push_back(called(
                    functions, static_cast<std::uint64_t>(relocation.r_addend), "a resolver"));
            }
        }
    }
    return resolvers;
}

// The toolchain's start-up calls these where they are defined: crti's _init
// the first, crtbegin's frame_dummy the second, and its __do_global_dtors_aux
// the third.
std::vector<std::string> hooksOf(const Image& image)
{
    // A hook found in both symbol tables is reported once, and the set also gives the names in
    // sorted order.
    std::set<std::string> defined;
    for (const std::uint32_t type : {std::uint32_t{SHT_SYMTAB}, std::uint32_t{SHT_DYNSYM}}) {
        const auto table = symbolTable(image, type);
        if (!table) {
            continue;
        }
        for (const Elf64_Sym& symbol : table->first) {
            const std::string name =
                symbol.st_name == 0 ? "" : image.string(table->second, symbol.st_name);
            if (symbol.st_shndx != SHN_UNDEF &&
                (name == "__gmon_start__" || name == "_ITM_registerTMCloneTable" ||
                 name == "_ITM_deregisterTMCloneTable")) {
                defined.insert(name);
            }
        }
    }
    return {defined.begin(), defined.end()};
}

// Sorted, so that the order in which a linker wrote the dynamic symbols does not make two equal
// programs differ. Without a dynamic symbol table the list is empty.
std::vector<std::string> exportedOf(const Image& image)
{
    std::vector<std::string> exported;
    if (const auto dynamic = symbolTable(image, SHT_DYNSYM)) {
        for (const Elf64_Sym& symbol : dynamic->first) {
            if (symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0) {
                exported.push_back(image.string(dynamic->second, symbol.st_name));
            }
        }
    }
    std::sort(exported.begin(), exported.end());
    return exported;
}

} // namespace

// The functions map is built once and serves both runs and resolvers, so it must be ready before
// either. Where symbols ends up false, the runs and resolvers hold the general words only, and
// unnamed brings another file's StartUp to the same form for comparison.
StartUp startUpOf(const std::string& path)
{
    const Image image(path);
    const std::map<std::uint64_t, std::string> functions = functionsOf(image);
    StartUp startUp;
    startUp.interpreter = interpreterOf(image);
    startUp.libraries = librariesOf(image);
    startUp.runs = runsOf(image, functions);
    startUp.resolvers = resolversOf(image, functions);
    startUp.exported = exportedOf(image);
    startUp.hooks = hooksOf(image);
    startUp.symbols = symbolTable(image, SHT_SYMTAB).has_value();
    return startUp;
}

// Takes its argument by value, so the caller's StartUp keeps its names.
StartUp unnamed(StartUp startUp)
{
    for (std::string& run : startUp.runs) {
        // The space after the colon matters: "init: 23 bytes" matches and is kept, as its size is
        // known without symbols, while "init_array: frame_dummy, 0 bytes" does not and becomes
        // "init_array: a function".
        if (run.rfind("init: ", 0) != 0) {
            run = run.substr(0, run.find(": ")) + ": a function";
        }
    }
    for (std::string& resolver : startUp.resolvers) {
        resolver = "a resolver";
    }
    startUp.hooks.clear();
    startUp.symbols = false;
    return startUp;
}

namespace {

// An object file's symbols, relocations and code, read for what it brings
// to a program.
class ObjectFile {
public:
    explicit ObjectFile(const std::string& path) : image_(path)
    {
        // In a linked program symbol values are addresses, while the lookups below treat them as
        // offsets within a section, so only relocatable files are accepted.
        if (image_.header.e_type != ET_REL) {
            throw std::runtime_error(path + " is no object file");
        }
        if (const auto table = symbolTable(image_, SHT_SYMTAB)) {
            symbols_ = table->first;
            strings_ = table->second;
        }
        for (unsigned i = 0; i < image_.sections(); ++i) {
            if (image_.section(i).sh_type == SHT_RELA) {
                for (const Elf64_Rela& relocation : image_.entries<Elf64_Rela>(i)) {
                    // Keyed by sh_info, the section that the relocations apply to, not the one
                    // that holds them; reached and namedBy look them up by that number.
                    relocations_.emplace(image_.section(i).sh_info, relocation);
                }
            } else if (image_.section(i).sh_type == SHT_GROUP) {
                addGroup(i);
            }
        }
    }

    // Also false where the table is there but holds no entries.
    [[nodiscard]] bool hasSymbols() const { return !symbols_.empty(); }

    // A section's own name, or a symbol's.
    [[nodiscard]] std::string nameOf(const Elf64_Sym& symbol) const
    {
        // A section's symbol usually has no name of its own, so the name of the section it stands
        // for is used.
        return ELF64_ST_TYPE(symbol.st_info) == STT_SECTION
                   ? image_.name(image_.section(symbol.st_shndx))
                   : image_.string(strings_, symbol.st_name);
    }

    // Its symbols, into what object holds.
    void readSymbols(Object& object) const
    {
        for (const Elf64_Sym& symbol : symbols_) {
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            const std::string name = nameOf(symbol);
            // Looked for before the filters below, so that the marker is seen whatever its type or
            // section. The symbols are still read after it is found.
            if (name == "__gnu_lto_slim") {
                object.noCode = image_.path +
                                " holds the compiler's intermediate code (-flto), not machine code";
            }
            if (symbol.st_name == 0 || type == STT_SECTION || type == STT_FILE) {
                continue;
            }
            if (symbol.st_shndx == SHN_UNDEF) {
                object.undefined.push_back(name);
                continue;
            }
            // Comes before the test of binding, so a local IFUNC is listed among the resolvers
            // though it is not a global.
            if (type == STT_GNU_IFUNC) {
                object.resolvers.push_back(name);
            }
            // An inline function of C++ has a mangled name, and clang's
            // helpers, such as __clang_call_terminate, a name of its own; a
            // function with another, in a group or not, is the program's.
            const bool function = type == STT_FUNC || type == STT_GNU_IFUNC;
            // A variable in a COMDAT group counts as inlined whatever its name; a function there
            // needs one of the two prefixes. So _Z3foov in a group is left out, and a plain foo in
            // a group is kept.
            const bool inlined =
                grouped_.count(symbol.st_shndx) != 0 &&
                (!function || name.rfind("_Z", 0) == 0 || name.rfind("__clang_", 0) == 0);
            if (ELF64_ST_BIND(symbol.st_info) != STB_LOCAL && !inlined) {
                object.globals.push_back(name);
            }
        }
        std::sort(object.undefined.begin(), object.undefined.end());
        std::sort(object.globals.begin(), object.globals.end());
    }

    // The kinds of its sections, each name up to its second dot.
    [[nodiscard]] std::vector<std::string> kindsOfSections() const
    {
        std::set<std::string> kinds;
        // Starts at 1 because section 0 is the null entry that ELF reserves.
        for (unsigned i = 1; i < image_.sections(); ++i) {
            const std::string name = image_.name(image_.section(i));
            // The search starts at index 1 to skip the leading dot: ".rodata.str1.1" has its next
            // dot at 7 and gives ".rodata". With no second dot the whole name is kept.
            kinds.insert(name.substr(0, name.find('.', 1)));
        }
        return {kinds.begin(), kinds.end()};
    }

    // Each section that runs before main, what it is, and what it runs.
    [[nodiscard]] std::vector<std::string> startUp() const
    {
        std::vector<std::string> sections;
        for (unsigned i = 0; i < image_.sections(); ++i) {
            const std::string name = image_.name(image_.section(i));
            // The arrays are matched by prefix, since a priority is written as a suffix, as in
            // ".init_array.00101". A section such as ".rela.init_array" does not match, as its
            // name begins otherwise.
            if (name == ".init" || name.rfind(".preinit_array", 0) == 0 ||
                name.rfind(".init_array", 0) == 0 || name.rfind(".ctors", 0) == 0) {
                sections.push_back(name.substr(1) + ": " +
                                   std::to_string(image_.section(i).sh_size) + " bytes" +
                                   reached(i));
            }
        }
        std::sort(sections.begin(), sections.end());
        return sections;
    }

private:
    void addGroup(unsigned i)
    {
        // A flags word, then the members.
        const std::vector<std::uint32_t> group = image_.entries<std::uint32_t>(i);
        // Members of a group without the COMDAT flag are not recorded, so their symbols count as
        // the file's own.
        if (!group.empty() && (group.front() & GRP_COMDAT) != 0) {
            grouped_.insert(group.begin() + 1, group.end());
        }
    }

    // The function that starts at offset of section, if there is one.
    [[nodiscard]] std::optional<Elf64_Sym> functionAt(unsigned section, std::uint64_t offset) const
    {
        // Compares section and offset together, as each section of an object file counts from 0
        // and many functions may share the offset 0.
        for (const Elf64_Sym& symbol : symbols_) {
            if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_shndx == section &&
                symbol.st_value == offset) {
                return symbol;
            }
        }
        return std::nullopt;
    }

    // Where a relocation points, and whether that is a local function: for
    // a section's symbol, the function at the addend, or 4 bytes on, as a
    // call's addend is the offset less the 4 bytes of its field.
    [[nodiscard]] std::pair<Elf64_Sym, bool> target(const Elf64_Rela& relocation) const
    {
        const Elf64_Sym symbol = symbolAt(image_, symbols_, ELF64_R_SYM(relocation.r_info));
        if (ELF64_ST_TYPE(symbol.st_info) == STT_SECTION) {
            // A pointer's addend is the function's offset itself, so 0 is tried first. For a call
            // to a function at 0x20 the addend is 0x1c: nothing starts there, and 4 more finds it.
            // An addend of -4 becomes a huge unsigned number, matches nothing, and the second try
            // gives 0.
            for (const std::int64_t skew : {std::int64_t{0}, std::int64_t{4}}) {
                if (const auto function = functionAt(
                        symbol.st_shndx, static_cast<std::uint64_t>(relocation.r_addend + skew))) {
                    return {*function, true};
                }
            }
        }
        // A global or undefined function counts as not local here, so callers report it by name
        // instead of following it.
        return {symbol, ELF64_ST_TYPE(symbol.st_info) == STT_FUNC &&
                            ELF64_ST_BIND(symbol.st_info) == STB_LOCAL};
    }

    // The functions of the same section that function calls or jumps to,
    // which needs no relocation: E8 or E9, and the offset it reaches.
    [[nodiscard]] std::vector<Elf64_Sym> callsWithin(const Elf64_Sym& function) const
    {
        std::vector<Elf64_Sym> callees;
        const Elf64_Shdr code = image_.section(function.st_shndx);
        const std::uint64_t end = function.st_value + function.st_size;
        // Tries every byte, as instructions are not decoded and their boundaries are unknown. The
        // bound keeps the opcode and its four offset bytes within the function.
        for (std::uint64_t at = function.st_value; code.sh_type != SHT_NOBITS && at + 5 <= end;
             ++at) {
            const auto opcode = image_.at<std::uint8_t>(code.sh_offset + at);
            const auto offset = image_.at<std::int32_t>(code.sh_offset + at + 1);
            // The offset is signed and counts from the next instruction, 5 bytes on. At 0x10 an
            // offset of 0x1b lands at 0x30, and one of -0x15 lands at 0.
            const auto landing =
                static_cast<std::uint64_t>(static_cast<std::int64_t>(at + 5) + offset);
            if (opcode != 0xe8 && opcode != 0xe9) {
                continue;
            }
            // A landing counts only where a function starts, which drops most bytes that merely
            // look like a call, and jumps within the function. One to its own start adds nothing
            // new.
            if (const auto callee = functionAt(function.st_shndx, landing);
                callee && landing != function.st_value) {
                callees.push_back(*callee);
            }
        }
        return callees;
    }

    // What the relocations of section i reach: the size of each local
    // function, and of each local function those call in turn, and the other
    // symbols all of them name.
    [[nodiscard]] std::string reached(unsigned i) const
    {
        std::string said;
        std::vector<Elf64_Sym> pending;
        const auto range = relocations_.equal_range(i);
        for (auto it = range.first; it != range.second; ++it) {
            const auto [symbol, local] = target(it->second);
            if (local) {
                pending.push_back(symbol);
            } else {
                said += ", naming " + nameOf(symbol);
            }
        }
        // Functions already reported, by section and offset. Without it, two functions that call
        // each other would keep pending filled for ever, and a shared callee would be counted
        // twice.
        std::set<std::pair<unsigned, std::uint64_t>> seen;
        std::vector<std::string> named;
        while (!pending.empty()) {
            const Elf64_Sym function = pending.back();
            pending.pop_back();
            if (!seen.emplace(function.st_shndx, function.st_value).second) {
                continue;
            }
            said += ", a function of " + std::to_string(function.st_size) + " bytes";
            const std::vector<Elf64_Sym> within = callsWithin(function);
            // Callees come from two sources: calls within a section, found in the code, and those
            // that need a relocation, which namedBy adds.
            pending.insert(pending.end(), within.begin(), within.end());
            namedBy(function, pending, named);
        }
        // Names are sorted but not merged: a symbol that is named by two relocations appears
        // twice.
        std::sort(named.begin(), named.end());
        for (const std::string& other : named) {
            said += ", which names " + other;
        }
        return said;
    }

    // The relocations within function: the local functions they reach go in
    // pending, the names of the other symbols but sections in named.
    void namedBy(const Elf64_Sym& function, std::vector<Elf64_Sym>& pending,
                 std::vector<std::string>& named) const
    {
        const auto body = relocations_.equal_range(function.st_shndx);
        for (auto it = body.first; it != body.second; ++it) {
            const std::uint64_t offset = it->second.r_offset;
            // Other functions may share the section, so only offsets from the function's start up
            // to, but not including, its end belong to it.
            if (offset < function.st_value || offset >= function.st_value + function.st_size) {
                continue;
            }
            const auto [symbol, local] = target(it->second);
            if (local) {
                pending.push_back(symbol);
            } else if (ELF64_ST_TYPE(symbol.st_info) != STT_SECTION) {
                named.push_back(nameOf(symbol));
            }
        }
    }

    Image image_;
    // Kept whole and in file order, null entry included, since relocations refer to symbols by
    // their index.
    std::vector<Elf64_Sym> symbols_;
    unsigned strings_ = 0;
    std::multimap<unsigned, Elf64_Rela> relocations_;
    // The numbers of the sections that belong to COMDAT groups, compared with a symbol's st_shndx
    // in readSymbols.
    std::set<unsigned> grouped_;
};

} // namespace

Object objectOf(const std::string& path)
{
    const ObjectFile file(path);
    Object object;
    // Returns with only noCode set, so the empty lists mean that nothing could be read, not that
    // the object brings nothing.
    if (!file.hasSymbols()) {
        object.noCode = path + " has no symbol table";
        return object;
    }
    file.readSymbols(object);
    object.startUp = file.startUp();
    object.sections = file.kindsOfSections();
    return object;
}

} // namespace harness
