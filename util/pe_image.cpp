#include "util/pe_image.h"

#include "util/errors.h"

#include <cstdio>

namespace {

// Why the bytes are no Windows module; ends the read, and is caught at its end.
class NotAnImage : public Exception {
  public:
    explicit NotAnImage(const char* reason) : Exception(reason) {}
};

// Little-endian reads within the file; any read past its end is NotAnImage.
class Bytes {
  public:
    explicit Bytes(std::string_view bytes) : Data(bytes) {}

    std::uint32_t U16(std::uint64_t offset, const char* what) const {
        return static_cast<std::uint32_t>(Byte(offset, what) | (Byte(offset + 1, what) << 8));
    }
    std::uint32_t U32(std::uint64_t offset, const char* what) const {
        return U16(offset, what) | (U16(offset + 2, what) << 16);
    }
    std::uint64_t U64(std::uint64_t offset, const char* what) const {
        return U32(offset, what) | (static_cast<std::uint64_t>(U32(offset + 4, what)) << 32);
    }
    bool Holds(std::uint64_t offset, std::uint64_t size) const {
        return offset <= Data.size() && size <= Data.size() - offset;
    }
    std::uint64_t Size() const { return Data.size(); }
    // A text ended by a zero byte inside the file.
    std::string_view Text(std::uint64_t offset, const char* what) const {
        const std::size_t end = offset < Data.size() ? Data.find('\0', offset) : std::string::npos;
        if (end == std::string_view::npos)
            throw NotAnImage(what);
        return Data.substr(offset, end - offset);
    }
    // A module name: printable, ended by a zero byte inside the file.
    std::string Name(std::uint64_t offset) const {
        constexpr std::size_t longest = 260;
        std::string name;
        for (std::uint64_t at = offset;; ++at) {
            const unsigned char c = Byte(at, "an imported module's name runs past the file's end");
            if (c == 0)
                break;
            if (c < 0x20 || name.size() == longest)
                throw NotAnImage("an imported module's name is not a file name");
            name += static_cast<char>(c);
        }
        if (name.empty())
            throw NotAnImage("an imported module's name is empty");
        return name;
    }

  private:
    std::uint32_t Byte(std::uint64_t offset, const char* what) const {
        if (offset >= Data.size())
            throw NotAnImage(what);
        return static_cast<unsigned char>(Data[offset]);
    }
    std::string_view Data;
};

struct Section {
    std::uint32_t VirtualAddress;
    std::uint32_t VirtualSize;
    std::uint32_t RawSize;
    std::uint32_t RawOffset;
};

struct DataDirectory {
    std::uint32_t Rva = 0;
    std::uint32_t Size = 0;
};

constexpr int ExportDirectory = 0;
constexpr int ImportDirectory = 1;
constexpr int DelayImportDirectory = 13;
constexpr std::uint32_t DllFlag = 0x2000;
// Ordinals are 16-bit words: no export table holds more functions.
constexpr std::uint32_t MostExports = 0x10000;
constexpr const char* InHeaders = "the file ends inside its headers";

// Whether the machine runs PE32+ images (none when it is unknown here).
std::optional<bool> Needs64BitHeader(std::uint16_t machine) {
    switch (machine) {
    case PeMachineX86:
    case 0x01C0: // ARM
    case 0x01C2: // Thumb
    case 0x01C4: // ARMv7
        return false;
    case PeMachineX64:
    case 0xAA64: // ARM64
    case 0x0200: // Itanium
        return true;
    default:
        return std::nullopt;
    }
}

// The headers' facts the imports and exports are read with.
struct Layout {
    std::uint16_t Machine = 0;
    bool IsDll = false;
    bool Plus = false; // PE32+: 64-bit addresses
    std::uint64_t ImageBase = 0;
    std::uint32_t HeadersSize = 0;
    DataDirectory Directories[16];
    std::vector<Section> Sections;
};

Layout ReadLayout(const Bytes& file) {
    if (file.U16(0, "the file is too short for a Windows module") != 0x5A4D)
        throw NotAnImage("it does not begin with \"MZ\"");
    const std::uint64_t pe = file.U32(0x3C, InHeaders);
    if (file.U32(pe, InHeaders) != 0x00004550)
        throw NotAnImage("it has no \"PE\" header");
    Layout layout;
    const std::uint64_t coff = pe + 4;
    layout.Machine = static_cast<std::uint16_t>(file.U16(coff, InHeaders));
    const std::uint32_t sectionCount = file.U16(coff + 2, InHeaders);
    const std::uint32_t optionalSize = file.U16(coff + 16, InHeaders);
    layout.IsDll = (file.U16(coff + 18, InHeaders) & DllFlag) != 0;
    const std::uint64_t optional = coff + 20;
    if (!file.Holds(optional, optionalSize))
        throw NotAnImage(InHeaders);
    const std::uint32_t magic = file.U16(optional, InHeaders);
    if (magic != 0x10B && magic != 0x20B)
        throw NotAnImage("its optional header is neither PE32 nor PE32+");
    layout.Plus = magic == 0x20B;
    // Windows refuses a header of the other kind than its machine runs.
    if (const std::optional<bool> plus = Needs64BitHeader(layout.Machine);
        plus && *plus != layout.Plus)
        throw NotAnImage(layout.Plus ? "its optional header is PE32+, which a 32-bit machine's "
                                       "module cannot have"
                                     : "its optional header is PE32, which a 64-bit machine's "
                                       "module cannot have");
    layout.ImageBase =
        layout.Plus ? file.U64(optional + 24, InHeaders) : file.U32(optional + 28, InHeaders);
    layout.HeadersSize = file.U32(optional + 60, InHeaders);
    const std::uint64_t countAt = optional + (layout.Plus ? 108 : 92);
    const std::uint64_t directories = countAt + 4;
    std::uint32_t directoryCount =
        countAt + 4 <= optional + optionalSize ? file.U32(countAt, InHeaders) : 0;
    if (directoryCount > 16)
        directoryCount = 16;
    if (directories + std::uint64_t{directoryCount} * 8 > optional + optionalSize)
        throw NotAnImage("its data directories run past its optional header");
    for (std::uint32_t i = 0; i < directoryCount; ++i)
        layout.Directories[i] = {file.U32(directories + i * 8, InHeaders),
                                 file.U32(directories + i * 8 + 4, InHeaders)};
    const std::uint64_t sections = optional + optionalSize;
    if (!file.Holds(sections, std::uint64_t{sectionCount} * 40))
        throw NotAnImage("its section table runs past the file's end");
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = sections + std::uint64_t{i} * 40;
        const Section section{file.U32(at + 12, InHeaders), file.U32(at + 8, InHeaders),
                              file.U32(at + 16, InHeaders), file.U32(at + 20, InHeaders)};
        // Windows maps every section's bytes from the file, and refuses a cut-off one.
        if (section.RawSize != 0 && !file.Holds(section.RawOffset, section.RawSize))
            throw NotAnImage("the file ends inside a section's data");
        layout.Sections.push_back(section);
    }
    return layout;
}

// The file offset of an address in the loaded image; raises NotAnImage when
// no section's bytes in the file hold it.
std::uint64_t FileOffset(const Layout& layout, std::uint64_t rva, const char* what) {
    if (rva < layout.HeadersSize)
        return rva;
    for (const Section& section : layout.Sections) {
        const std::uint64_t size = section.RawSize < section.VirtualSize || section.VirtualSize == 0
                                       ? section.RawSize
                                       : section.VirtualSize;
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size)
            return section.RawOffset + (rva - section.VirtualAddress);
    }
    throw NotAnImage(what);
}

constexpr const char* ImportOutside = "an import points outside the file's sections";
constexpr const char* ExportOutside = "its export table points outside the file's sections";

// Reads the names of functions; their bytes, and the lookup tables' entries
// read, together stay within the file's size, so that names or tables
// pointing at one long text many times are no way to make the reader keep
// more than the file.
class FunctionNames {
  public:
    explicit FunctionNames(const Bytes& file) : File(file), Left(file.Size()) {}

    // One lookup table's entry of `width` bytes.
    void ChargeEntry(std::uint32_t width) {
        if (width > Left)
            throw NotAnImage("its import tables take more bytes than the file has");
        Left -= width;
    }

    std::string Read(std::uint64_t offset, const char* what) {
        const std::string_view name = File.Text(offset, what);
        if (name.size() >= Left)
            throw NotAnImage("its function names take more bytes than the file has");
        Left -= name.size() + 1;
        return std::string(name);
    }

  private:
    const Bytes& File;
    std::uint64_t Left;
};

// The functions of one lookup table: words of the image's width, ended by a
// zero one; the top bit marks an import by ordinal.
std::vector<TPeFunction> ImportedFunctions(const Bytes& file, const Layout& layout,
                                           std::uint64_t table, FunctionNames& names) {
    std::vector<TPeFunction> functions;
    const std::uint32_t width = layout.Plus ? 8 : 4;
    const std::uint64_t byOrdinal = layout.Plus ? 1ull << 63 : 1ull << 31;
    for (std::uint64_t at = FileOffset(layout, table, ImportOutside);; at += width) {
        if (!file.Holds(at, width))
            throw NotAnImage("an import's function table runs past the file's end");
        const std::uint64_t entry = layout.Plus ? file.U64(at, InHeaders) : file.U32(at, InHeaders);
        if (entry == 0)
            break;
        names.ChargeEntry(width);
        TPeFunction function;
        if ((entry & byOrdinal) != 0) {
            function.Ordinal = static_cast<std::uint32_t>(entry & 0xFFFF);
        } else {
            const std::uint64_t hint = FileOffset(layout, entry & 0x7FFFFFFF, ImportOutside);
            function.Hint = static_cast<std::uint16_t>(file.U16(hint, InHeaders));
            function.Name =
                names.Read(hint + 2, "an imported function's name runs past the file's end");
        }
        functions.push_back(std::move(function));
    }
    return functions;
}

// The imports of a directory of descriptors, each `size` bytes long with the
// name's address at `nameField` and the lookup table's at `tableField`,
// ended by one whose name address is zero. The descriptors must lie in the
// file: a hostile count ends at its end.
std::vector<TPeImport> ReadImports(const Bytes& file, const Layout& layout,
                                   const DataDirectory& directory, std::uint32_t size,
                                   std::uint32_t nameField, std::uint32_t tableField,
                                   bool delayLoad, FunctionNames& names) {
    std::vector<TPeImport> imports;
    if (directory.Rva == 0)
        return imports;
    for (std::uint64_t at = FileOffset(layout, directory.Rva, ImportOutside);; at += size) {
        if (!file.Holds(at, size))
            throw NotAnImage("its import directory runs past the file's end");
        std::uint64_t name = file.U32(at + nameField, InHeaders);
        if (name == 0)
            break;
        std::uint64_t table = file.U32(at + tableField, InHeaders);
        // The ordinary descriptor's lookup table may be missing: the address table serves.
        if (!delayLoad && table == 0)
            table = file.U32(at + 16, InHeaders);
        // Delay-load descriptors of old linkers hold addresses, not offsets.
        if (delayLoad && (file.U32(at, InHeaders) & 1) == 0) {
            name -= name >= layout.ImageBase ? layout.ImageBase : 0;
            table -= table >= layout.ImageBase ? layout.ImageBase : 0;
        }
        TPeImport import{file.Name(FileOffset(layout, name, ImportOutside)), {}};
        if (table != 0)
            import.Functions = ImportedFunctions(file, layout, table, names);
        imports.push_back(std::move(import));
    }
    return imports;
}

// The export directory: the address table by ordinal, the name table and
// the ordinal index of each name. Addresses within the directory are
// forwarders, texts "module.Name".
TPeExports ReadExports(const Bytes& file, const Layout& layout, FunctionNames& names) {
    TPeExports exports;
    const DataDirectory& directory = layout.Directories[ExportDirectory];
    if (directory.Rva == 0)
        return exports;
    const std::uint64_t at = FileOffset(layout, directory.Rva, ExportOutside);
    if (!file.Holds(at, 40))
        throw NotAnImage("its export directory runs past the file's end");
    exports.OrdinalBase = file.U32(at + 16, InHeaders);
    const std::uint32_t functionCount = file.U32(at + 20, InHeaders);
    const std::uint32_t nameCount = file.U32(at + 24, InHeaders);
    if (functionCount > MostExports || nameCount > MostExports)
        throw NotAnImage("its export table has more entries than ordinals can number");
    constexpr const char* pastTheEnd = "its export table runs past the file's end";
    if (functionCount > 0) {
        const std::uint64_t addresses =
            FileOffset(layout, file.U32(at + 28, InHeaders), ExportOutside);
        if (!file.Holds(addresses, std::uint64_t{functionCount} * 4))
            throw NotAnImage(pastTheEnd);
        exports.Functions.resize(functionCount);
        for (std::uint32_t i = 0; i < functionCount; ++i) {
            const std::uint32_t rva = file.U32(addresses + i * 4, InHeaders);
            TPeExports::Function& function = exports.Functions[i];
            function.Present = rva != 0;
            if (rva >= directory.Rva && rva - directory.Rva < directory.Size)
                function.Forwarder = names.Read(FileOffset(layout, rva, ExportOutside),
                                                "a forwarder runs past the file's end");
        }
    }
    if (nameCount > 0) {
        const std::uint64_t nameTable =
            FileOffset(layout, file.U32(at + 32, InHeaders), ExportOutside);
        const std::uint64_t indexes =
            FileOffset(layout, file.U32(at + 36, InHeaders), ExportOutside);
        if (!file.Holds(nameTable, std::uint64_t{nameCount} * 4) ||
            !file.Holds(indexes, std::uint64_t{nameCount} * 2))
            throw NotAnImage(pastTheEnd);
        exports.Names.resize(nameCount);
        for (std::uint32_t i = 0; i < nameCount; ++i) {
            const std::uint64_t name =
                FileOffset(layout, file.U32(nameTable + i * 4, InHeaders), ExportOutside);
            exports.Names[i] = {names.Read(name, "an exported name runs past the file's end"),
                                file.U16(indexes + i * 2, InHeaders)};
        }
    }
    return exports;
}

} // namespace

TPeRead ReadPeImage(std::string_view bytes) {
    const Bytes file(bytes);
    try {
        const Layout layout = ReadLayout(file);
        TPeImage image;
        image.Machine = layout.Machine;
        image.IsDll = layout.IsDll;
        FunctionNames names(file);
        image.Imports =
            ReadImports(file, layout, layout.Directories[ImportDirectory], 20, 12, 0, false, names);
        image.DelayImports = ReadImports(file, layout, layout.Directories[DelayImportDirectory], 32,
                                         4, 16, true, names);
        image.Exports = ReadExports(file, layout, names);
        return {std::move(image), {}};
    } catch (const NotAnImage& failure) {
        return {std::nullopt, failure.Message()};
    }
}

const TPeExports::Function* FindPeExport(const TPeExports& exports, const TPeFunction& function) {
    std::uint64_t index = 0;
    if (function.Ordinal) {
        if (*function.Ordinal < exports.OrdinalBase)
            return nullptr;
        index = *function.Ordinal - exports.OrdinalBase;
    } else {
        const std::vector<TPeExports::Name>& names = exports.Names;
        std::size_t found = names.size();
        if (function.Hint < names.size() && names[function.Hint].Text == function.Name) {
            found = function.Hint;
        } else {
            // By halves, as the loader: a name out of order may be passed by.
            std::size_t low = 0;
            std::size_t high = names.size();
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                const int order = names[middle].Text.compare(function.Name);
                if (order == 0) {
                    found = middle;
                    break;
                }
                if (order < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
        }
        if (found == names.size())
            return nullptr;
        index = names[found].Index;
    }
    if (index >= exports.Functions.size() || !exports.Functions[index].Present)
        return nullptr;
    return &exports.Functions[index];
}

std::optional<TPeForward> ParsePeForwarder(std::string_view forwarder) {
    const std::size_t dot = forwarder.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == forwarder.size())
        return std::nullopt;
    TPeForward forward;
    forward.Module = std::string(forwarder.substr(0, dot));
    if (forward.Module.find('.') == std::string::npos)
        forward.Module += ".dll";
    const std::string_view name = forwarder.substr(dot + 1);
    if (name.front() == '#') {
        std::uint32_t ordinal = 0;
        for (const char c : name.substr(1)) {
            if (c < '0' || c > '9' || ordinal > 0xFFFF)
                return std::nullopt;
            ordinal = ordinal * 10 + static_cast<std::uint32_t>(c - '0');
        }
        forward.Function.Ordinal = ordinal;
    } else {
        forward.Function.Name = std::string(name);
    }
    return forward;
}

std::string PeMachineName(std::uint16_t machine) {
    if (machine == PeMachineX86)
        return "x86";
    if (machine == PeMachineX64)
        return "x64";
    char text[24];
    std::snprintf(text, sizeof text, "machine 0x%04X", machine);
    return text;
}
