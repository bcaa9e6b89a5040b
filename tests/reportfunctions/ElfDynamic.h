/*
 * Loads a whole ELF file into memory and walks its section headers, picking out the dynamic
 * section and the dynamic symbol table. Each of these names its string table through sh_link, and
 * the entries hold offsets into that table. Three small helpers turn offsets into bytes, section
 * headers and names.
 */
#pragma once

// Reads the dynamic linking facts of a 64-bit ELF file: the libraries it needs and the symbols it
// exports. Enough to prove what a binary links, without running any tool.

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstring>
#include <elf.h>
#include <optional>

namespace testsupport {

struct ElfDynamic {
    QStringList needed;          // DT_NEEDED entries
    QStringList exportedSymbols; // defined global or weak symbols of the dynamic symbol table
};

// Gives nullopt when the file cannot be opened, is no 64-bit ELF, or has a table reaching past its
// end. A file without section headers gives empty lists instead.
inline std::optional<ElfDynamic> readElfDynamic(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // The size test comes first, since the other tests and the header copy below read from these
    // bytes.
    if (data.size() < qsizetype(sizeof(Elf64_Ehdr)) || std::memcmp(data.constData(), ELFMAG, SELFMAG) != 0 ||
        data.at(EI_CLASS) != ELFCLASS64)
        return std::nullopt;
    // Null means the range leaves the file: of 100 bytes, offset 90 with size 10 passes, offset 91
    // does not.
    auto at = [&](qint64 offset, qint64 size) -> const char* {
        if (offset < 0 || size < 0 || offset + size > data.size())
            return nullptr;
        return data.constData() + offset;
    };
    Elf64_Ehdr header;
    std::memcpy(&header, data.constData(), sizeof header);
    auto section = [&](int index) -> std::optional<Elf64_Shdr> {
        const char* p = at(qint64(header.e_shoff) + qint64(index) * header.e_shentsize, sizeof(Elf64_Shdr));
        if (!p || index >= header.e_shnum)
            return std::nullopt;
        Elf64_Shdr s;
        // Copied out, because an offset in the file need not be aligned for the struct.
        std::memcpy(&s, p, sizeof s);
        return s;
    };
    auto string = [&](const Elf64_Shdr& table, quint64 offset) -> QString {
        const char* p = at(qint64(table.sh_offset + offset), 1);
        if (!p || offset >= table.sh_size)
            return {};
        // Stops at the terminating zero or the table's end: offset 15 in a 20-byte table reads at
        // most 5 bytes.
        return QString::fromUtf8(p, qsizetype(strnlen(p, table.sh_size - offset)));
    };

    ElfDynamic result;
    for (int i = 0; i < header.e_shnum; ++i) {
        const auto s = section(i);
        if (!s || (s->sh_type != SHT_DYNAMIC && s->sh_type != SHT_DYNSYM))
            continue;
        const auto strings = section(int(s->sh_link));
        if (!strings)
            return std::nullopt;
        if (s->sh_type == SHT_DYNAMIC) {
            for (quint64 off = 0; off + sizeof(Elf64_Dyn) <= s->sh_size; off += sizeof(Elf64_Dyn)) {
                Elf64_Dyn entry;
                const char* p = at(qint64(s->sh_offset + off), sizeof entry);
                if (!p)
                    return std::nullopt;
                std::memcpy(&entry, p, sizeof entry);
                // DT_NULL ends the array, though the section may go on after it.
                if (entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag == DT_NEEDED)
                    result.needed << string(*strings, entry.d_un.d_val);
            }
        } else {
            // Starts at the second entry, as the first of an ELF symbol table is a reserved empty
            // one.
            for (quint64 off = sizeof(Elf64_Sym); off + sizeof(Elf64_Sym) <= s->sh_size;
                 off += sizeof(Elf64_Sym)) {
                Elf64_Sym symbol;
                const char* p = at(qint64(s->sh_offset + off), sizeof symbol);
                if (!p)
                    return std::nullopt;
                std::memcpy(&symbol, p, sizeof symbol);
                const int binding = ELF64_ST_BIND(symbol.st_info);
                // SHN_UNDEF marks a symbol that the file imports.
                if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                    result.exportedSymbols << string(*strings, symbol.st_name);
            }
        }
    }
    return result;
}

} // namespace testsupport
