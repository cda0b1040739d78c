#pragma once

// What a Windows module (a DLL such as a package, BPL) tells about itself
// before it is loaded: the machine it was built for, the modules and
// functions it imports and the functions it exports. The reader checks every
// offset against the file's size, so a truncated or hostile file gives a
// reason, never a read outside the bytes, and what it keeps is bounded by
// the file's size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The COFF machine types the IDEs' packages are built for.
inline constexpr std::uint16_t PeMachineX86 = 0x014C;
inline constexpr std::uint16_t PeMachineX64 = 0x8664;

// A function a module imports: by name (with the loader's hint, the index in
// the exporter's name table where it looks first), or by ordinal.
struct TPeFunction {
    std::string Name;
    std::uint16_t Hint = 0;
    std::optional<std::uint32_t> Ordinal; // set for an import by ordinal
    bool operator==(const TPeFunction&) const = default;
};

// One import descriptor: the module's name as the file spells it and the
// functions taken from it.
struct TPeImport {
    std::string Module;
    std::vector<TPeFunction> Functions;
    bool operator==(const TPeImport&) const = default;
};

// The export table as the loader reads it: the functions by ordinal (less
// the base) and the name table in the file's order, which the loader
// searches by halves, since a linker writes it sorted.
struct TPeExports {
    struct Function {
        bool Present = false;  // an address is there
        std::string Forwarder; // "module.Name" or "module.#12" when it is forwarded
    };
    struct Name {
        std::string Text;
        std::uint32_t Index = 0; // into Functions; may lie outside it in a hostile file
    };
    std::uint32_t OrdinalBase = 0;
    std::vector<Function> Functions;
    std::vector<Name> Names;
};

struct TPeImage {
    std::uint16_t Machine = 0;
    bool IsDll = false;
    // The modules named by the import directory, in the file's order, and
    // those of the delay-load directory (loaded at their first call).
    std::vector<TPeImport> Imports;
    std::vector<TPeImport> DelayImports;
    TPeExports Exports;
};

// The image, or why the bytes are none ("the file ends inside its headers").
struct TPeRead {
    std::optional<TPeImage> Image;
    std::string Problem;
};

TPeRead ReadPeImage(std::string_view bytes);

// The export the loader finds for the function, as Windows and Wine look it
// up (an ordinal's index, or a name: the hint's entry first, then a search by
// halves of the name table), or none.
const TPeExports::Function* FindPeExport(const TPeExports& exports, const TPeFunction& function);

// A forwarder "module.Name" ("module.#12" for an ordinal) as the loader reads
// it: the module's file name ("module.dll" where it has no extension) and the
// function. None when it has no dot.
struct TPeForward {
    std::string Module;
    TPeFunction Function;
};
std::optional<TPeForward> ParsePeForwarder(std::string_view forwarder);

// "x86", "x64", or the machine number in hexadecimal ("machine 0x01C4").
std::string PeMachineName(std::uint16_t machine);

// The largest module the reader is given: no package comes near it, and a
// file that is larger is read no further.
inline constexpr std::uint64_t PeLargestModule = 256ull << 20;
