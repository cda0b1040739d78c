#include "resconv/posix/decoders.h"

#include "resconv/posix/iconv_converter.h"
#include "resconv/posix/windows_codepage_tables.h"
#include "resconv/utf8.h"
#include "util/byte_groups.h"
#include "xml/xml_escape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace {

using TByteTable = std::array<char16_t, 256>;
// Each byte's unit as packed UTF-8 (PackUtf8).
using TPackedByteTable = std::array<std::uint32_t, 256>;

// Room for the UTF-8 of a text: three bytes a byte at most, and one more for
// the last four-byte store.
char* RoomForUtf8Of(std::string_view text, std::string& buffer) {
    return RoomAtStart(buffer, text.size() * 3 + 1);
}

TPackedByteTable PackedTable(const TByteTable& units) {
    TPackedByteTable packed{};
    for (std::size_t byte = 0; byte < units.size(); ++byte)
        packed[byte] = PackUtf8(units[byte]);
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

// Whether the unit is below U+0020, which the text's check looks for, or one
// that escaping writes as a reference.
bool IsNotable(char16_t unit) {
    return unit < 0x20 || (unit < 0x80 && IsEscapedByte(static_cast<char>(unit)));
}

// Which bytes stand for a notable unit (IsNotable).
std::array<bool, 256> NotableBytesOf(const TByteTable& units) {
    std::array<bool, 256> notable{};
    for (std::size_t byte = 0; byte < units.size(); ++byte)
        notable[byte] = IsNotable(units[byte]);
    return notable;
}

// Copies the eight bytes at `i` when none is above 127, and moves both on;
// false when there are not eight or one is. Most texts hold runs of them
// (names, spaces, Latin letters). Notable bytes among them set `notable`.
bool CopyAsciiGroup(std::string_view text, std::size_t& i, char*& out, bool& notable) {
    constexpr std::size_t groupSize = sizeof(std::uint64_t);
    if (i + groupSize > text.size())
        return false;
    const std::uint64_t group = ByteGroupAt(text, i);
    if ((group & EachHighBit) != 0)
        return false;
    std::memcpy(out, &group, groupSize);
    notable |= MarkBelow(group, 0x20) != 0 || MayHoldEscapedByte(group);
    i += groupSize;
    out += groupSize;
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

class TSingleByteDecoder : public TCodePageDecoder {
  public:
    explicit TSingleByteDecoder(const TByteTable& table)
        : Packed(PackedTable(table)), Notable(NotableBytesOf(table)), AsciiKept(KeepsAscii(table)) {
    }

    TDecoded Decode(std::string_view text, std::string& buffer) override {
        char* const start = RoomForUtf8Of(text, buffer);
        char* out = start;
        bool notable = false;
        for (std::size_t i = 0; i < text.size();) {
            // A group is tried at every byte: in texts of other scripts, spaces
            // and letters alternate at random, and a test of each byte first
            // would often be guessed wrong.
            if (AsciiKept && CopyAsciiGroup(text, i, out, notable))
                continue;
            const auto byte = static_cast<unsigned char>(text[i]);
            out = PutPackedUtf8(Packed[byte], out);
            notable |= Notable[byte];
            ++i;
        }
        return {static_cast<std::size_t>(out - start), notable};
    }

  private:
    TPackedByteTable Packed;
    std::array<bool, 256> Notable;
    bool AsciiKept;
};

// A lead byte takes the next byte with it, unless that is a zero byte or
// there is none; a pair without a character, and a lone lead byte, give the
// default character.
class TDoubleByteDecoder : public TCodePageDecoder {
  public:
    TDoubleByteDecoder(TIconvConverter& converter, const TWindowsCodePage& windows,
                       const TByteTable& singles)
        : Singles(PackedTable(singles)), NotableSingles(NotableBytesOf(singles)),
          AsciiKept(KeepsAscii(singles)), DefaultChar(PackUtf8(windows.DefaultChar)),
          NotablePairs(IsNotable(windows.DefaultChar)) {
        const std::vector<unsigned> leads = LeadBytesOf(windows);
        std::vector<char16_t> units(leads.size() * 256, windows.DefaultChar);
        // Rows only for the trail bytes that give a character with some lead byte.
        unsigned firstTrail = 256;
        unsigned lastTrail = 0;
        for (std::size_t row = 0; row < leads.size(); ++row) {
            for (unsigned trail = 1; trail < 256; ++trail) {
                units[row * 256 + trail] = PairUnit(converter, windows, leads[row], trail);
                NotablePairs |= IsNotable(units[row * 256 + trail]);
                if (units[row * 256 + trail] != windows.DefaultChar) {
                    firstTrail = std::min(firstTrail, trail);
                    lastTrail = std::max(lastTrail, trail);
                }
            }
        }
        FirstTrail = firstTrail;
        TrailsPerRow = lastTrail >= firstTrail ? lastTrail - firstTrail + 1 : 0;
        RowStart.fill(NoLead);
        for (std::size_t row = 0; row < leads.size(); ++row)
            RowStart[leads[row]] = static_cast<std::uint32_t>(row * TrailsPerRow);
        Pairs.reserve(leads.size() * TrailsPerRow);
        for (std::size_t row = 0; row < leads.size(); ++row)
            for (unsigned trail = FirstTrail; trail < FirstTrail + TrailsPerRow; ++trail)
                Pairs.push_back(PackUtf8(units[row * 256 + trail]));
    }

    TDecoded Decode(std::string_view text, std::string& buffer) override {
        char* const start = RoomForUtf8Of(text, buffer);
        char* out = start;
        bool notable = false;
        bool pairs = false;
        for (std::size_t i = 0; i < text.size();) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80 && AsciiKept && CopyAsciiGroup(text, i, out, notable))
                continue;
            const std::uint32_t rowStart = RowStart[byte];
            if (rowStart == NoLead) {
                out = PutPackedUtf8(Singles[byte], out);
                notable |= NotableSingles[byte];
                ++i;
            } else if (i + 1 < text.size() && text[i + 1] != '\0') {
                out = PutPackedUtf8(PairAt(rowStart, static_cast<unsigned char>(text[i + 1])), out);
                pairs = true;
                i += 2;
            } else {
                out = PutPackedUtf8(DefaultChar, out);
                pairs = true;
                ++i;
            }
        }
        return {static_cast<std::size_t>(out - start), notable || (pairs && NotablePairs)};
    }

  private:
    static std::vector<unsigned> LeadBytesOf(const TWindowsCodePage& windows) {
        std::vector<unsigned> leads;
        for (const auto& range : windows.LeadBytes)
            for (unsigned lead = range.First; lead <= range.Last; ++lead)
                leads.push_back(lead);
        return leads;
    }

    static char16_t PairUnit(TIconvConverter& converter, const TWindowsCodePage& windows,
                             unsigned lead, unsigned trail) {
        const auto l = static_cast<unsigned char>(lead);
        const auto t = static_cast<unsigned char>(trail);
        if (const auto unit = FindInRuns(windows.PrivateUse, l, t)) {
            return *unit;
        }
        const char pair[2] = {static_cast<char>(l), static_cast<char>(t)};
        return LibraryUnit(converter, std::string_view(pair, 2)).value_or(windows.DefaultChar);
    }

    std::uint32_t PairAt(std::uint32_t rowStart, unsigned trail) const {
        const unsigned column = trail - FirstTrail; // wraps below the first
        return column < TrailsPerRow ? Pairs[rowStart + column] : DefaultChar;
    }

    TPackedByteTable Singles;
    std::array<bool, 256> NotableSingles;
    bool AsciiKept;
    std::uint32_t DefaultChar;
    // Whether a pair or the default character stands for a notable unit.
    bool NotablePairs;
    // By lead byte, where its row starts in Pairs; NoLead for a byte that is none.
    static constexpr std::uint32_t NoLead = ~std::uint32_t{0};
    std::array<std::uint32_t, 256> RowStart;
    unsigned FirstTrail = 0;
    unsigned TrailsPerRow = 0;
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
        return std::make_unique<TDoubleByteDecoder>(*converter, *windows, *singles);
    }
    return std::make_unique<TSingleByteDecoder>(*singles);
}
