#include "resconv/posix/decoders.h"

#include "resconv/posix/iconv_converter.h"
#include "resconv/posix/windows_codepage_tables.h"
#include "resconv/utf8.h"
#include "util/byte_groups.h"
#include "xml/xml_escape.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

using TByteTable = std::array<char16_t, 256>;
// Each byte's unit as packed UTF-8 (PackUtf8), with NotableMark where the
// unit is notable (IsNotable).
using TPackedByteTable = std::array<std::uint32_t, 256>;

constexpr std::size_t GroupSize = sizeof(std::uint64_t);

// Room for the UTF-8 of a text: three bytes a byte at most, and room for the
// last four-byte store or group of eight.
char* RoomForUtf8Of(std::string_view text, std::string& buffer) {
    return RoomAtStart(buffer, text.size() * 3 + GroupSize);
}

// Whether the unit is below U+0020, which the text's check looks for, or one
// that escaping writes as a reference.
bool IsNotable(char16_t unit) {
    return unit < 0x20 || (unit < 0x80 && IsEscapedByte(static_cast<char>(unit)));
}

// Set in a packed unit (PackUtf8) that is notable: such a unit takes one
// byte, so the bit stands in the third byte, which is written past the
// unit's end. No other unit sets it there: that byte is unused or a
// continuation byte, 10xxxxxx. The decoders gather the bits of all the units
// they write with one OR.
constexpr std::uint32_t NotableMark = 0x00400000;

std::uint32_t PackedWithMark(char16_t unit) {
    return PackUtf8(unit) | (IsNotable(unit) ? NotableMark : 0);
}

TPackedByteTable PackedTable(const TByteTable& units) {
    TPackedByteTable packed{};
    for (std::size_t byte = 0; byte < units.size(); ++byte)
        packed[byte] = PackedWithMark(units[byte]);
    return packed;
}

// Whether the bytes below 128 stand for the units of their own number, as
// in the Windows code pages: groups of them are then copied as they are.
bool KeepsAscii(const TByteTable& units) {
    for (unsigned byte = 0; byte < 0x80; ++byte)
        if (units[byte] != byte)
            return false;
    return true;
}

bool AllAscii(std::uint64_t group) {
    return (group & EachHighBit) == 0;
}

// Copies a group of eight bytes below 128 to `out`; true when one of them is
// notable.
bool CopyAsciiGroup(std::uint64_t group, char* out) {
    std::memcpy(out, &group, GroupSize);
    return MarkBelow(group, 0x20) != 0 || MayHoldEscapedByte(group);
}

// After a group of bytes below 128 copied up to `i`, with fewer than eight
// bytes left: when the last eight are below 128 too, they are copied over the
// end of the copied group and the text is done. They overlap only bytes of
// that group, which were copied as they are.
bool CopyLastAsciiGroup(std::string_view text, std::size_t& i, char*& out, bool& notable) {
    const std::uint64_t group = ByteGroupAt(text, text.size() - GroupSize);
    if (!AllAscii(group))
        return false;
    const std::size_t left = text.size() - i;
    notable |= CopyAsciiGroup(group, out + left - GroupSize);
    out += left;
    i = text.size();
    return true;
}

std::optional<char16_t> FindInRuns(std::span<const TByteRun> runs, unsigned char byte) {
    for (const auto& run : runs) {
        if (byte >= run.First && byte <= run.Last) {
            return static_cast<char16_t>(run.FirstUnit + (byte - run.First));
        }
    }
    return std::nullopt;
}

std::optional<char16_t> FindInRuns(std::span<const TPairRun> runs, unsigned char lead,
                                   unsigned char trail) {
    for (const auto& run : runs) {
        if (lead >= run.LeadFirst && lead <= run.LeadLast && trail >= run.TrailFirst &&
            trail <= run.TrailLast) {
            return static_cast<char16_t>(run.FirstUnit + (lead - run.LeadFirst) * run.UnitsPerLead +
                                         (trail - run.TrailFirst));
        }
    }
    return std::nullopt;
}

// The one unit the bytes stand for in the library's table, if they stand for exactly one.
std::optional<char16_t> LibraryUnit(TIconvConverter& converter, std::string_view bytes) {
    auto result = converter.Convert(bytes);
    if (result.Outcome == TIconvConverter::TOutcome::Converted && result.Units.size() == 1) {
        return result.Units[0];
    }
    return std::nullopt;
}

// Each byte's unit; nullopt when some byte begins a longer sequence, that is,
// when the library takes the code page for a multi-byte one.
std::optional<TByteTable> SingleByteTable(TIconvConverter& converter,
                                          const TWindowsCodePage* windows) {
    const std::span<const TByteRun> undefined =
        windows ? windows->UndefinedBytes : std::span<const TByteRun>{};
    TByteTable table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (const auto unit = FindInRuns(undefined, b)) {
            table[byte] = *unit;
            continue;
        }
        const char c = static_cast<char>(b);
        const auto result = converter.Convert(std::string_view(&c, 1));
        if (result.Outcome == TIconvConverter::TOutcome::Incomplete && !windows) {
            return std::nullopt;
        }
        const bool single =
            result.Outcome == TIconvConverter::TOutcome::Converted && result.Units.size() == 1;
        table[byte] = single ? result.Units[0] : static_cast<char16_t>(byte);
    }
    return table;
}

// Puts the byte's packed unit at `out` and gathers its mark; returns the
// place after it.
char* PutByte(const TPackedByteTable& packed, char byte, char* out, std::uint32_t& marks) {
    const std::uint32_t unit = packed[static_cast<unsigned char>(byte)];
    marks |= unit;
    return PutPackedUtf8(unit, out);
}

class TSingleByteDecoder : public TCodePageDecoder {
  public:
    explicit TSingleByteDecoder(const TByteTable& table)
        : Packed(PackedTable(table)), AsciiKept(KeepsAscii(table)) {}

    // Eight bytes at a time: copied when all are below 128, else each looked
    // up, without a test of each byte (in texts of other scripts, spaces and
    // letters alternate at random and such a test would often be guessed
    // wrong). The last few bytes are copied within the last group of eight
    // when it is plain, or else looked up.
    TDecoded Decode(std::string_view text, std::string& buffer) override {
        char* const start = RoomForUtf8Of(text, buffer);
        char* out = start;
        bool notable = false;
        std::uint32_t marks = 0;
        const bool asciiKept = AsciiKept;
        std::size_t i = 0;
        for (; i + GroupSize <= text.size(); i += GroupSize) {
            const std::uint64_t group = ByteGroupAt(text, i);
            if (asciiKept && AllAscii(group)) {
                notable |= CopyAsciiGroup(group, out);
                out += GroupSize;
                continue;
            }
            for (std::size_t k = 0; k < GroupSize; ++k)
                out = PutByte(Packed, text[i + k], out, marks);
        }
        if (i < text.size() && asciiKept && i >= GroupSize)
            CopyLastAsciiGroup(text, i, out, notable);
        for (; i < text.size(); ++i)
            out = PutByte(Packed, text[i], out, marks);
        return {static_cast<std::size_t>(out - start), notable || (marks & NotableMark) != 0};
    }

  private:
    TPackedByteTable Packed;
    bool AsciiKept;
};

// A lead byte takes the next byte with it, unless that is a zero byte or
// there is none; a pair without a character, and a lone lead byte, give the
// default character. A lead byte's row of pairs is made the first time it
// leads one: most texts use few of them, and a row takes a conversion of
// each pair by the library.
class TDoubleByteDecoder : public TCodePageDecoder {
  public:
    TDoubleByteDecoder(std::unique_ptr<TIconvConverter> converter, const TWindowsCodePage& windows,
                       const TByteTable& singles)
        : Converter(std::move(converter)), Windows(windows), Singles(PackedTable(singles)),
          AsciiKept(KeepsAscii(singles)) {
        RowStart.fill(NoLead);
        for (const auto& range : windows.LeadBytes) {
            for (unsigned lead = range.First; lead <= range.Last; ++lead) {
                RowStart[lead] = Unmade;
                // A lead byte on its own.
                Singles[lead] = PackedWithMark(windows.DefaultChar);
            }
        }
    }

    // A pair is looked for first: in texts of the double-byte scripts most
    // characters are pairs. Bytes below 128 are copied eight at a time where
    // they are so many, as in the single-byte decoder.
    TDecoded Decode(std::string_view text, std::string& buffer) override {
        char* const start = RoomForUtf8Of(text, buffer);
        char* out = start;
        bool notable = false;
        std::uint32_t marks = 0;
        const bool asciiKept = AsciiKept;
        std::size_t i = 0;
        // Read once here: stores through `out` might touch it, for all the compiler knows.
        const std::uint32_t* pairs = Pairs.data();
        // Up to the last byte, so that a lead byte's next byte is there.
        while (i + 1 < text.size()) {
            const char byte = text[i];
            const char trail = text[i + 1];
            const std::uint32_t rowStart = RowStart[static_cast<unsigned char>(byte)];
            if (rowStart < Unmade && trail != '\0') {
                const std::uint32_t unit = pairs[rowStart + static_cast<unsigned char>(trail)];
                marks |= unit;
                out = PutPackedUtf8(unit, out);
                i += 2;
                continue;
            }
            if (rowStart == Unmade) [[unlikely]] {
                MakeRow(static_cast<unsigned char>(byte));
                pairs = Pairs.data();
                continue;
            }
            if (asciiKept && static_cast<unsigned char>(byte) < 0x80 &&
                i + GroupSize <= text.size()) {
                const std::uint64_t group = ByteGroupAt(text, i);
                if (AllAscii(group)) {
                    notable |= CopyAsciiGroup(group, out);
                    out += GroupSize;
                    i += GroupSize;
                    if (i < text.size() && i + GroupSize > text.size() &&
                        CopyLastAsciiGroup(text, i, out, notable))
                        break;
                    continue;
                }
            }
            out = PutByte(Singles, byte, out, marks);
            ++i;
        }
        if (i < text.size())
            out = PutByte(Singles, text[i], out, marks);
        return {static_cast<std::size_t>(out - start), notable || (marks & NotableMark) != 0};
    }

  private:
    // Makes the row of the lead byte's pairs, by trail byte. Kept out of
    // Decode, whose loop needs the registers.
    [[gnu::noinline]] void MakeRow(unsigned char lead) {
        const auto rowStart = static_cast<std::uint32_t>(Pairs.size());
        // The zero byte is never a trail byte.
        Pairs.push_back(PackedWithMark(Windows.DefaultChar));
        for (unsigned trail = 1; trail < 256; ++trail)
            Pairs.push_back(PackedWithMark(PairUnit(lead, static_cast<unsigned char>(trail))));
        RowStart[lead] = rowStart;
    }

    char16_t PairUnit(unsigned char lead, unsigned char trail) {
        if (const auto unit = FindInRuns(Windows.PrivateUse, lead, trail)) {
            return *unit;
        }
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        return LibraryUnit(*Converter, std::string_view(pair, 2)).value_or(Windows.DefaultChar);
    }

    std::unique_ptr<TIconvConverter> Converter;
    const TWindowsCodePage& Windows;
    // A lead byte's entry is for it on its own.
    TPackedByteTable Singles;
    bool AsciiKept;
    // By lead byte, where its row starts in Pairs, or Unmade; NoLead for a
    // byte that is none.
    static constexpr std::uint32_t NoLead = ~std::uint32_t{0};
    static constexpr std::uint32_t Unmade = NoLead - 1;
    std::array<std::uint32_t, 256> RowStart;
    std::vector<std::uint32_t> Pairs;
};

// Any other multi-byte code page, as the library converts it.
class TLibraryDecoder : public TCodePageDecoder {
  public:
    explicit TLibraryDecoder(std::unique_ptr<TIconvConverter> converter)
        : Converter(std::move(converter)) {}

    TDecoded Decode(std::string_view text, std::string& buffer) override {
        const std::u16string units = Converter->ConvertReplacing(text);
        return {EncodeUtf8(units, RoomAtStart(buffer, units.size() * 3)), true};
    }

  private:
    std::unique_ptr<TIconvConverter> Converter;
};

} // namespace

std::unique_ptr<TCodePageDecoder> MakeDecoder(int codePage) {
    auto converter = TIconvConverter::Open(codePage);
    if (!converter) {
        return nullptr;
    }
    const TWindowsCodePage* windows = FindWindowsCodePage(codePage);
    const auto singles = SingleByteTable(*converter, windows);
    if (!singles) {
        return std::make_unique<TLibraryDecoder>(std::move(converter));
    }
    if (windows && !windows->LeadBytes.empty()) {
        return std::make_unique<TDoubleByteDecoder>(std::move(converter), *windows, *singles);
    }
    return std::make_unique<TSingleByteDecoder>(*singles);
}
