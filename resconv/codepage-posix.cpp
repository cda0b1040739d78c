#include "resconv/codepage.h"

#include "resconv/posix/decoders.h"
#include "util/errors.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr const char* DefaultCodePageVariable = "RESCONV_DEFAULT_CODEPAGE";
constexpr int FallbackDefaultCodePage = 1252;

// What code page 0 stands for here, where the system has no default code page.
int DefaultCodePage() {
    const char* value = std::getenv(DefaultCodePageVariable);
    if (!value || !*value) {
        return FallbackDefaultCodePage;
    }
    const std::string_view text(value);
    int codePage = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), codePage);
    if (error != std::errc() || end != text.data() + text.size() || codePage <= 0) {
        throw EConvertError(std::string(DefaultCodePageVariable) + " does not name a code page: '" +
                            value + "'");
    }
    return codePage;
}

// Built once per code page and run: a table takes a conversion by the library
// for each byte, and for each pair as it is first met.
// A folder's texts come one after another in one code page: the latest
// decoder is at hand without a look-up.
TCodePageDecoder* CachedDecoder(int codePage) {
    static std::map<int, std::unique_ptr<TCodePageDecoder>> decoders;
    static auto latest = decoders.end();
    if (latest != decoders.end() && latest->first == codePage) {
        return latest->second.get();
    }
    latest = decoders.find(codePage);
    if (latest == decoders.end()) {
        latest = decoders.emplace(codePage, MakeDecoder(codePage)).first;
    }
    return latest->second.get();
}

} // namespace

std::optional<TUtf8Text> ToUtf8(std::string_view text, int codePage, std::string& buffer) {
    TCodePageDecoder* decoder = CachedDecoder(codePage == 0 ? DefaultCodePage() : codePage);
    if (!decoder) {
        return std::nullopt;
    }
    const TCodePageDecoder::TDecoded decoded = decoder->Decode(text, buffer);
    return TUtf8Text{std::string_view(buffer.data(), decoded.Length),
                     decoded.MayHoldControlsOrEscaped};
}
