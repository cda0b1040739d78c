#include "resconv/posix/decoders.h"

#include "resconv/posix/iconv_converter.h"
#include "resconv/posix/windows_codepage_tables.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace {

using TByteTable = std::array<char16_t, 256>;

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
    explicit TSingleByteDecoder(const TByteTable& table) : Table(table) {}

    void Decode(std::string_view text, std::u16string& units) override {
        units.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            units[i] = Table[static_cast<unsigned char>(text[i])];
        }
    }

  private:
    TByteTable Table;
};

// A lead byte takes the next byte with it, unless that is a zero byte or
// there is none; a pair without a character, and a lone lead byte, give the
// default character.
class TDoubleByteDecoder : public TCodePageDecoder {
  public:
    TDoubleByteDecoder(TIconvConverter& converter, const TWindowsCodePage& windows,
                       const TByteTable& singles)
        : Singles(singles), Pairs(256 * 256, windows.DefaultChar),
          DefaultChar(windows.DefaultChar) {
        for (const auto& leads : windows.LeadBytes) {
            for (unsigned lead = leads.First; lead <= leads.Last; ++lead) {
                IsLead[lead] = true;
                for (unsigned trail = 1; trail < 256; ++trail) {
                    Pairs[lead * 256 + trail] = PairUnit(converter, windows, lead, trail);
                }
            }
        }
    }

    void Decode(std::string_view text, std::u16string& units) override {
        // No text has more units than bytes: room for all, cut to those written.
        units.resize(text.size());
        char16_t* out = units.data();
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!IsLead[byte]) {
                *out++ = Singles[byte];
            } else if (i + 1 < text.size() && text[i + 1] != '\0') {
                *out++ = Pairs[byte * 256 + static_cast<unsigned char>(text[++i])];
            } else {
                *out++ = DefaultChar;
            }
        }
        units.resize(static_cast<std::size_t>(out - units.data()));
    }

  private:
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

    TByteTable Singles;
    std::array<bool, 256> IsLead{};
    std::vector<char16_t> Pairs;
    char16_t DefaultChar;
};

// Any other multi-byte code page, as the library converts it.
class TLibraryDecoder : public TCodePageDecoder {
  public:
    explicit TLibraryDecoder(std::unique_ptr<TIconvConverter> converter)
        : Converter(std::move(converter)) {}

    void Decode(std::string_view text, std::u16string& units) override {
        units = Converter->ConvertReplacing(text);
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
