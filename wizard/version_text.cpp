#include "wizard/version_text.h"

#include <cstdint>

namespace {

// VS_VERSIONINFO: a 6-byte header, the key "VS_VERSION_INFO" in UTF-16 with
// its null, padding to 40 bytes, then VS_FIXEDFILEINFO, whose signature is
// followed by the structure version and the file version's two 32-bit words.
const std::size_t SignatureOffset = 40;
const std::size_t FileVersionOffset = 48;
const std::size_t NeededBytes = 56;
const std::uint32_t FixedFileInfoSignature = 0xFEEF04BD;

std::uint32_t LittleEndianWord(std::string_view bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (std::size_t i = 4; i-- > 0;)
        word = word << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return word;
}

} // namespace

std::string JoinVersionNumbers(unsigned major, unsigned minor, unsigned release) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release);
}

std::string VersionTextFromResource(std::string_view block) {
    if (block.size() < NeededBytes ||
        LittleEndianWord(block, SignatureOffset) != FixedFileInfoSignature)
        return {};
    const std::uint32_t mostSignificant = LittleEndianWord(block, FileVersionOffset);
    const std::uint32_t leastSignificant = LittleEndianWord(block, FileVersionOffset + 4);
    return JoinVersionNumbers(mostSignificant >> 16, mostSignificant & 0xFFFF,
                              leastSignificant >> 16);
}
