/*
 * Builds a resource file in a string as two entries, an empty one and the RCDATA resource.
 * PutEntry writes both in the same layout, and the Put helpers append numbers with the low byte
 * first, whatever the host's byte order.
 */
#include "sample/standins/res_file.h"

#include <cstdint>

namespace {

constexpr std::uint16_t RcDataType = 10;
constexpr std::uint16_t MoveablePureDiscardable = 0x1030;

void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// Pads by the length of the whole string, so it aligns an entry only if that entry began at a
// multiple of four.
void PadToFour(std::string& out) {
    while (out.size() % 4 != 0)
        out += '\0';
}

// Type and name fields: an ordinal is FFFF and the number, a name is UTF-16
// with a closing zero (resource names are ASCII here).
std::string TypeAndName(std::uint16_t type, std::string_view name) {
    std::string fields;
    Put16(fields, 0xFFFF);
    Put16(fields, type);
    // The cast keeps a negative char from being sign-extended to 16 bits.
    for (char c : name)
        Put16(fields, static_cast<unsigned char>(c));
    Put16(fields, 0);
    PadToFour(fields);
    return fields;
}

void PutEntry(std::string& out, const std::string& typeAndName, std::string_view data,
              std::uint16_t memoryFlags) {
    constexpr std::uint32_t SizeFieldsLength = 8;
    constexpr std::uint32_t TrailingFieldsLength = 16;
    // The data size leaves out the padding, while the header size counts the padded fields: for
    // the name "AB", 4 + 6 bytes become 12, and the header is 8 + 12 + 16 = 36.
    Put32(out, static_cast<std::uint32_t>(data.size()));
    Put32(out,
          SizeFieldsLength + static_cast<std::uint32_t>(typeAndName.size()) + TrailingFieldsLength);
    out += typeAndName;
    Put32(out, 0);           // data version
    Put16(out, memoryFlags); // memory flags
    Put16(out, 0);           // language: neutral
    Put32(out, 0);           // version
    Put32(out, 0);           // characteristics
    out += data;
    PadToFour(out);
}

} // namespace

std::string MakeRcDataResFile(std::string_view resourceName, std::string_view data) {
    std::string out;
    std::string emptyTypeAndName;
    Put16(emptyTypeAndName, 0xFFFF);
    Put16(emptyTypeAndName, 0);
    Put16(emptyTypeAndName, 0xFFFF);
    Put16(emptyTypeAndName, 0);
    PutEntry(out, emptyTypeAndName, {}, 0);
    PutEntry(out, TypeAndName(RcDataType, resourceName), data, MoveablePureDiscardable);
    return out;
}
