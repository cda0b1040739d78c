/*
 * Builds a complete PE image in memory from a StandInDll. StandInDllBytes first fills one data
 * section with exports, imports, delay imports and the text, because its final size decides where
 * the sections after it lie. It then reserves the whole file, writes the headers and copies the
 * sections in. Inside the data section, positions are offsets into the buffer; adding DataRva
 * turns them into the image addresses that the tables store.
 */
#include "sample/standins/pe_dll.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t FileAlignment = 0x200;
constexpr std::uint32_t SectionAlignment = 0x1000;
// The data section is mapped first, one section alignment after the headers. Offsets become
// addresses by adding this value, so the data must stay at this place.
constexpr std::uint32_t DataRva = 0x1000;
constexpr const char* ExportedSymbol = "StandInPackage";

// Exact multiples stay as they are: with 0x200, 0x400 gives 0x400 and 0x401 gives 0x600.
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// A growing run of bytes with little-endian writes at given offsets.
class Buffer {
  public:
    // Returns an offset and not a pointer, since growing may move the bytes. New bytes are zero,
    // and the tables rely on that for their terminators and unset fields.
    std::uint32_t Reserve(std::uint32_t size, std::uint32_t alignment = 4) {
        const std::uint32_t at = AlignUp(static_cast<std::uint32_t>(Bytes.size()), alignment);
        Bytes.resize(at + size);
        return at;
    }
    // The extra byte is the closing zero. Alignment to two lets a name directly follow its
    // two-byte hint.
    std::uint32_t Text(const std::string& text) {
        const std::uint32_t at = Reserve(static_cast<std::uint32_t>(text.size()) + 1, 2);
        Bytes.replace(at, text.size(), text);
        return at;
    }
    // Overwrites bytes that must already be reserved; it does not grow the buffer.
    void Put(std::uint32_t at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            Bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void Put16(std::uint32_t at, std::uint64_t value) { Put(at, value, 2); }
    void Put32(std::uint32_t at, std::uint64_t value) { Put(at, value, 4); }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(Bytes.size()); }
    std::string Bytes;
};

// The address and size pairs end up in the PE header's data directories. A pair left at zero means
// that the table is absent.
struct DataSection {
    Buffer Data;
    std::uint32_t ExportRva = 0, ExportSize = 0;
    std::uint32_t ImportRva = 0, ImportSize = 0;
    std::uint32_t IatRva = 0, IatSize = 0;
    std::uint32_t DelayRva = 0, DelaySize = 0;
};

// The export directory: "StandInPackage" and the stand-in's own exports, by
// name in sorted order (as the loader searches them), each at a data word
// or forwarded.
void AddExports(DataSection& section, const StandInDll& dll) {
    std::vector<StandInExport> exports = dll.Exports;
    exports.push_back({ExportedSymbol, ""});
    std::sort(exports.begin(), exports.end(),
              [](const StandInExport& a, const StandInExport& b) { return a.Name < b.Name; });
    const auto count = static_cast<std::uint32_t>(exports.size());
    Buffer& data = section.Data;
    // This word is reserved before the directory on purpose. A loader takes an export address
    // inside the export directory's range as a forwarder string, so plain exports must point
    // outside it and forwarder texts inside.
    const std::uint32_t word = data.Reserve(8, 8);
    const std::uint32_t directory = data.Reserve(40);
    const std::uint32_t functions = data.Reserve(count * 4);
    const std::uint32_t names = data.Reserve(count * 4);
    const std::uint32_t ordinals = data.Reserve(count * 2);
    const std::uint32_t ownName = data.Text(dll.Name);
    data.Put32(directory + 12, DataRva + ownName);
    data.Put32(directory + 16, 1); // ordinal base
    data.Put32(directory + 20, count);
    data.Put32(directory + 24, count);
    data.Put32(directory + 28, DataRva + functions);
    data.Put32(directory + 32, DataRva + names);
    data.Put32(directory + 36, DataRva + ordinals);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t name = data.Text(exports[i].Name);
        const std::uint32_t address =
            exports[i].Forwarder.empty() ? word : data.Text(exports[i].Forwarder);
        data.Put32(functions + i * 4, DataRva + address);
        data.Put32(names + i * 4, DataRva + name);
        // Functions and names are filled in the same order, so each name's ordinal entry is simply
        // its own index, without the ordinal base.
        data.Put16(ordinals + i * 2, i);
    }
    section.ExportRva = DataRva + directory;
    // Taken after the names and forwarders are added, so that the range covers them too.
    section.ExportSize = data.Size() - directory;
}

// The lookup and address tables of each import (its functions by name, then
// a zero word) and the hint/name entries they point to; returns the tables'
// offsets in the data, per import.
struct ImportTables {
    std::vector<std::uint32_t> Lookups;
    std::vector<std::uint32_t> Addresses;
    std::uint32_t AddressesStart = 0;
    std::uint32_t AddressesSize = 0;
};

// The caller passes the pointer size, 8 on x64 and 4 on x86. Two functions on x64 take (2 + 1) * 8
// = 24 bytes per table, the last 8 staying zero as the end mark.
ImportTables AddImportTables(Buffer& data, const std::vector<StandInImport>& imports,
                             std::uint32_t pointer) {
    ImportTables tables;
    for (const StandInImport& import : imports)
        tables.Lookups.push_back(
            data.Reserve((static_cast<std::uint32_t>(import.Functions.size()) + 1) * pointer, 8));
    // Reserving nothing only aligns the buffer and gives the start of the address tables. They
    // follow each other without the lookup tables between them, so one range can describe them
    // all.
    tables.AddressesStart = data.Reserve(0, 8);
    for (const StandInImport& import : imports)
        tables.Addresses.push_back(
            data.Reserve((static_cast<std::uint32_t>(import.Functions.size()) + 1) * pointer, 8));
    tables.AddressesSize = data.Size() - tables.AddressesStart;
    for (std::size_t i = 0; i < imports.size(); ++i)
        for (std::size_t f = 0; f < imports[i].Functions.size(); ++f) {
            // The hint stays zero and the name follows at once. Both tables point to the hint; an
            // address with its top bit clear means import by name.
            const std::uint32_t hintName = data.Reserve(2, 2);
            data.Text(imports[i].Functions[f]);
            const auto at = static_cast<std::uint32_t>(f) * pointer;
            data.Put(tables.Lookups[i] + at, DataRva + hintName, static_cast<int>(pointer));
            data.Put(tables.Addresses[i] + at, DataRva + hintName, static_cast<int>(pointer));
        }
    return tables;
}

// One descriptor per module.
void AddImports(DataSection& section, const StandInDll& dll) {
    if (dll.Imports.empty())
        return;
    Buffer& data = section.Data;
    const auto count = static_cast<std::uint32_t>(dll.Imports.size());
    // One descriptor more than there are modules: the last stays zero and ends the list. The
    // delay-load list ends the same way.
    const std::uint32_t descriptors = data.Reserve((count + 1) * 20);
    const ImportTables tables = AddImportTables(data, dll.Imports, dll.X64 ? 8 : 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t name = data.Text(dll.Imports[i].Module);
        const std::uint32_t descriptor = descriptors + i * 20;
        data.Put32(descriptor, DataRva + tables.Lookups[i]);
        data.Put32(descriptor + 12, DataRva + name);
        data.Put32(descriptor + 16, DataRva + tables.Addresses[i]);
    }
    section.ImportRva = DataRva + descriptors;
    section.ImportSize = (count + 1) * 20;
    section.IatRva = DataRva + tables.AddressesStart;
    section.IatSize = tables.AddressesSize;
}

// One delay-load descriptor per module, in the form of addresses relative
// to the image, with a module handle word each.
void AddDelayImports(DataSection& section, const StandInDll& dll) {
    if (dll.DelayImports.empty())
        return;
    Buffer& data = section.Data;
    const auto count = static_cast<std::uint32_t>(dll.DelayImports.size());
    const std::uint32_t descriptors = data.Reserve((count + 1) * 32);
    // Each handle gets eight bytes on both platforms, which is enough for either pointer size.
    const std::uint32_t handles = data.Reserve(count * 8, 8);
    const ImportTables tables = AddImportTables(data, dll.DelayImports, dll.X64 ? 8 : 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t name = data.Text(dll.DelayImports[i].Module);
        const std::uint32_t descriptor = descriptors + i * 32;
        // The value 1 marks the fields as image-relative addresses. Here the address table comes
        // before the lookup table, the reverse of a normal import descriptor.
        data.Put32(descriptor, 1);
        data.Put32(descriptor + 4, DataRva + name);
        data.Put32(descriptor + 8, DataRva + handles + i * 8);
        data.Put32(descriptor + 12, DataRva + tables.Addresses[i]);
        data.Put32(descriptor + 16, DataRva + tables.Lookups[i]);
    }
    section.DelayRva = DataRva + descriptors;
    section.DelaySize = (count + 1) * 32;
}

// The name is written over the zero bytes of an eight-byte field, so it must not be longer than
// that. The header holds the exact size for memory and the rounded one for the file.
void PutSectionHeader(Buffer& file, std::uint32_t at, const char* name, std::uint32_t rva,
                      std::uint32_t size, std::uint32_t rawOffset, std::uint32_t flags) {
    file.Bytes.replace(at, std::string(name).size(), name);
    file.Put32(at + 8, size);
    file.Put32(at + 12, rva);
    file.Put32(at + 16, AlignUp(size, FileAlignment));
    file.Put32(at + 20, rawOffset);
    file.Put32(at + 36, flags);
}

} // namespace

std::string StandInDllBytes(const StandInDll& dll) {
    DataSection section;
    AddExports(section, dll);
    AddImports(section, dll);
    AddDelayImports(section, dll);
    section.Data.Text(dll.Text);
    const std::uint32_t dataSize = section.Data.Size();
    // With 0x340 bytes of data, .reloc is mapped at 0x2000 and stored at 0x600, and .text is
    // mapped at 0x3000 and stored at 0x800. The file is then 0xA00 bytes long and the image spans
    // 0x4000.
    const std::uint32_t relocRva = DataRva + AlignUp(dataSize, SectionAlignment);
    const std::uint32_t relocSize = 12; // one block of two padding entries
    // All headers must fit in this first 0x200 bytes. On x64 they end at 0x148 + 3 * 40 = 0x1C0,
    // which leaves room for one more section header.
    const std::uint32_t dataRaw = FileAlignment;
    const std::uint32_t relocRaw = dataRaw + AlignUp(dataSize, FileAlignment);
    // A little code, so that a loader treats the stand-in as it treats a real
    // package (Wine maps a module without code into a process of the other
    // bitness): DllMain, which returns TRUE.
    const std::string code = dll.X64 ? std::string("\xB8\x01\x00\x00\x00\xC3", 6)
                                     : std::string("\xB8\x01\x00\x00\x00\xC2\x0C\x00", 8);
    const std::uint32_t textRva = relocRva + SectionAlignment;
    const std::uint32_t textRaw = relocRaw + FileAlignment;

    Buffer file;
    // The file gets its full length here; the replacements below keep it by exchanging equal
    // numbers of bytes. Header fields that are not written stay zero.
    file.Reserve(textRaw + FileAlignment);
    file.Bytes.replace(0, 2, "MZ");
    file.Put32(0x3C, 0x40);
    file.Bytes.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::uint32_t coff = 0x44;
    // The fixed part plus 16 directories of 8 bytes: 112 + 128 on x64, 96 + 128 on x86.
    const std::uint32_t optionalSize = dll.X64 ? 240 : 224;
    file.Put16(coff, dll.X64 ? 0x8664 : 0x014C);
    // The number of sections, which must match the headers written to the section table below.
    file.Put16(coff + 2, 3);
    file.Put16(coff + 16, optionalSize);
    // An executable image, a DLL; large addresses on x64, 32-bit words on x86.
    file.Put16(coff + 18, 0x2002 | (dll.X64 ? 0x0020 : 0x0100));
    const std::uint32_t optional = coff + 20;
    file.Put16(optional, dll.X64 ? 0x20B : 0x10B);
    file.Put32(optional + 4, FileAlignment); // the code's size
    // Counts the data and the .reloc section, both as rounded in the file.
    file.Put32(optional + 8, AlignUp(dataSize, FileAlignment) + FileAlignment);
    file.Put32(optional + 16, textRva); // the entry point
    file.Put32(optional + 20, textRva); // the code's start
    // The image base is eight bytes wide on x64 and starts four bytes earlier, where x86 has the
    // start of the data.
    if (dll.X64)
        file.Put(optional + 24, 0x180000000ULL, 8);
    else
        file.Put32(optional + 28, 0x10000000);
    file.Put32(optional + 32, SectionAlignment);
    file.Put32(optional + 36, FileAlignment);
    file.Put16(optional + 40, 6); // operating system 6.0
    file.Put16(optional + 48, 6); // subsystem 6.0
    file.Put32(optional + 56, textRva + SectionAlignment);
    file.Put32(optional + 60, FileAlignment);
    file.Put16(optional + 68, 2);      // the Windows GUI subsystem
    file.Put16(optional + 70, 0x0140); // relocatable, no-execute compatible
    const int word = dll.X64 ? 8 : 4;
    const std::uint32_t sizes = optional + 72;
    // Reserved and committed stack, then reserved and committed heap. Their width follows the
    // platform, which shifts the fields after them.
    file.Put(sizes, 0x100000, word);
    file.Put(sizes + word, 0x1000, word);
    file.Put(sizes + 2 * word, 0x100000, word);
    file.Put(sizes + 3 * word, 0x1000, word);
    const std::uint32_t directories = optional + (dll.X64 ? 112 : 96);
    // The number of directories stands in the four bytes just before the first one.
    file.Put32(directories - 4, 16);
    const auto directory = [&](int index, std::uint32_t rva, std::uint32_t size) {
        file.Put32(directories + index * 8, rva);
        file.Put32(directories + index * 8 + 4, size);
    };
    directory(0, section.ExportRva, section.ExportSize);
    directory(1, section.ImportRva, section.ImportSize);
    directory(5, relocRva, relocSize);
    directory(12, section.IatRva, section.IatSize);
    directory(13, section.DelayRva, section.DelaySize);
    const std::uint32_t sectionTable = optional + optionalSize;
    // The data section is writable despite its name, because it holds address tables and module
    // handles that are filled in at run time.
    PutSectionHeader(file, sectionTable, ".rdata", DataRva, dataSize, dataRaw, 0xC0000040);
    PutSectionHeader(file, sectionTable + 40, ".reloc", relocRva, relocSize, relocRaw, 0x42000040);
    PutSectionHeader(file, sectionTable + 80, ".text", textRva,
                     static_cast<std::uint32_t>(code.size()), textRaw, 0x60000020);

    file.Bytes.replace(dataRaw, dataSize, section.Data.Bytes);
    // The block names its page and its length of 12; its two entries stay zero, which makes them
    // padding. No fixups are needed, since the tables hold image-relative addresses.
    file.Put32(relocRaw, DataRva);
    file.Put32(relocRaw + 4, relocSize);
    file.Bytes.replace(textRaw, code.size(), code);
    return file.Bytes;
}
