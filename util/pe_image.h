#pragma once

// What a Windows module (a DLL such as a package, BPL) tells about itself
// before it is loaded: the machine it was built for and the modules it
// imports. The reader checks every offset against the file's size, so a
// truncated or hostile file gives a reason, never a read outside the bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The COFF machine types the IDEs' packages are built for.
inline constexpr std::uint16_t PeMachineX86 = 0x014C;
inline constexpr std::uint16_t PeMachineX64 = 0x8664;

struct TPeImage {
    std::uint16_t Machine = 0;
    bool IsDll = false;
    // The modules named by the import directory, in the file's order, and
    // those of the delay-load directory (loaded at their first call).
    std::vector<std::string> Imports;
    std::vector<std::string> DelayImports;
};

// The image, or why the bytes are none ("the file ends inside its headers").
struct TPeRead {
    std::optional<TPeImage> Image;
    std::string Problem;
};

TPeRead ReadPeImage(std::string_view bytes);

// "x86", "x64", or the machine number in hexadecimal ("machine 0x01C4").
std::string PeMachineName(std::uint16_t machine);
