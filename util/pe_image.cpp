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

constexpr int ImportDirectory = 1;
constexpr int DelayImportDirectory = 13;
constexpr std::uint32_t DllFlag = 0x2000;
constexpr const char* InHeaders = "the file ends inside its headers";

// The headers' facts the imports are read with.
struct Layout {
    std::uint16_t Machine = 0;
    bool IsDll = false;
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
    const bool plus = magic == 0x20B;
    layout.ImageBase =
        plus ? file.U64(optional + 24, InHeaders) : file.U32(optional + 28, InHeaders);
    layout.HeadersSize = file.U32(optional + 60, InHeaders);
    const std::uint64_t countAt = optional + (plus ? 108 : 92);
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
        layout.Sections.push_back({file.U32(at + 12, InHeaders), file.U32(at + 8, InHeaders),
                                   file.U32(at + 16, InHeaders), file.U32(at + 20, InHeaders)});
    }
    return layout;
}

// The file offset of an address in the loaded image; raises NotAnImage when
// no section's bytes in the file hold it.
std::uint64_t FileOffset(const Layout& layout, std::uint64_t rva) {
    if (rva < layout.HeadersSize)
        return rva;
    for (const Section& section : layout.Sections) {
        const std::uint64_t size = section.RawSize < section.VirtualSize || section.VirtualSize == 0
                                       ? section.RawSize
                                       : section.VirtualSize;
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size)
            return section.RawOffset + (rva - section.VirtualAddress);
    }
    throw NotAnImage("an import points outside the file's sections");
}

// The module names of a directory of descriptors, each `size` bytes long with
// the name's address at `nameField`, ended by one whose name address is zero.
// The descriptors must lie in the file: a hostile count ends at its end.
std::vector<std::string> ImportedNames(const Bytes& file, const Layout& layout,
                                       const DataDirectory& directory, std::uint32_t size,
                                       std::uint32_t nameField, bool delayLoad) {
    std::vector<std::string> names;
    if (directory.Rva == 0)
        return names;
    for (std::uint64_t at = FileOffset(layout, directory.Rva);; at += size) {
        if (!file.Holds(at, size))
            throw NotAnImage("its import directory runs past the file's end");
        std::uint64_t name = file.U32(at + nameField, InHeaders);
        if (name == 0)
            break;
        // Delay-load descriptors of old linkers hold addresses, not offsets.
        if (delayLoad && (file.U32(at, InHeaders) & 1) == 0 && name >= layout.ImageBase)
            name -= layout.ImageBase;
        names.push_back(file.Name(FileOffset(layout, name)));
    }
    return names;
}

} // namespace

TPeRead ReadPeImage(std::string_view bytes) {
    const Bytes file(bytes);
    try {
        const Layout layout = ReadLayout(file);
        TPeImage image;
        image.Machine = layout.Machine;
        image.IsDll = layout.IsDll;
        image.Imports =
            ImportedNames(file, layout, layout.Directories[ImportDirectory], 20, 12, false);
        image.DelayImports =
            ImportedNames(file, layout, layout.Directories[DelayImportDirectory], 32, 4, true);
        return {std::move(image), {}};
    } catch (const NotAnImage& failure) {
        return {std::nullopt, failure.Message()};
    }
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
