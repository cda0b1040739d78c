/*
 * Converts bytes of a numbered code page to UTF-16 units through iconv. Open picks the library's
 * name and makes the handle, which the object then owns and closes. Convert and ConvertReplacing
 * both reset the handle's state and go through ConvertInto, which runs Step once for the input and
 * once to flush. Convert gives up at the first error, whereas ConvertReplacing goes on past it.
 */
#include "resconv/posix/iconv_converter.h"

#include <array>
#include <cerrno>
#include <string>

namespace {

// The library's name for a Windows code page number.
std::string IconvName(int codePage) {
    struct TName {
        int CodePage;
        const char* Name;
    };
    static constexpr std::array<TName, 6> names{{{20127, "ASCII"},
                                                 {20866, "KOI8-R"},
                                                 {21866, "KOI8-U"},
                                                 {28605, "ISO-8859-15"},
                                                 {54936, "GB18030"},
                                                 {65001, "UTF-8"}}};
    for (const auto& entry : names) {
        if (entry.CodePage == codePage) {
            return entry.Name;
        }
    }
    // 28592 gives "ISO-8859-2"; 28605 lies outside this range and so has its own entry above.
    if (codePage >= 28591 && codePage <= 28599) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    return "CP" + std::to_string(codePage);
}

// The low byte comes first: 0x41 0x04 gives U+0441.
void AppendLittleEndianUnits(const char* bytes, size_t count, std::u16string& units) {
    for (size_t i = 0; i + 1 < count; i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
}

} // namespace

std::unique_ptr<TIconvConverter> TIconvConverter::Open(int codePage) {
    if (codePage <= 0) {
        return nullptr;
    }
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as an
    // extra unit.
    const iconv_t handle = iconv_open("UTF-16LE", IconvName(codePage).c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return nullptr;
    }
    return std::make_unique<TIconvConverter>(handle);
}

TIconvConverter::~TIconvConverter() {
    iconv_close(Handle);
}

int TIconvConverter::Step(char** in, size_t* inLeft, std::u16string& units) {
    std::array<char, 4096> buffer;
    for (;;) {
        char* out = buffer.data();
        size_t outLeft = buffer.size();
        const size_t result = iconv(Handle, in, inLeft, &out, &outLeft);
        // Saved at once, since appending may change errno. Results other than -1 count as success.
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        AppendLittleEndianUnits(buffer.data(), buffer.size() - outLeft, units);
        // On E2BIG iconv has already advanced the input, so the next round continues there with an
        // empty buffer.
        if (error != E2BIG) {
            return error;
        }
    }
}

int TIconvConverter::ConvertInto(std::string_view& bytes, std::u16string& units) {
    // iconv's interface takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    int error = Step(&in, &inLeft, units);
    bytes = std::string_view(in, inLeft);
    if (error == 0) {
        // Stateful converters may hold back the last character until told the input ended.
        error = Step(nullptr, nullptr, units);
    }
    return error;
}

TIconvConverter::TResult TIconvConverter::Convert(std::string_view bytes) {
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    TResult result{TOutcome::Converted, {}};
    switch (ConvertInto(bytes, result.Units)) {
    case 0:
        return result;
    // The input ended inside a sequence; units converted before it are dropped.
    case EINVAL:
        return {TOutcome::Incomplete, {}};
    default:
        return {TOutcome::Invalid, {}};
    }
}

std::u16string TIconvConverter::ConvertReplacing(std::string_view bytes) {
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    std::u16string units;
    // Each round drops one byte, so the loop ends. With UTF-8 input "a", 0xFF, "b", the first
    // round appends "a" and stops at 0xFF, U+FFFD replaces that byte, and the second round appends
    // "b".
    while (ConvertInto(bytes, units) != 0 && !bytes.empty()) {
        units.push_back(u'\uFFFD');
        bytes.remove_prefix(1);
        iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    }
    return units;
}
