/*
 * Converts text between UTF-8, UTF-16 and Windows code pages, and prepares paths, error messages
 * and program arguments on top of that. ToWide and FromWide do the conversions; a change between a
 * code page and UTF-8 goes through UTF-16 in two steps.
 */
#include "util/wide.h"

#include <windows.h>

namespace {

// Folder calls stop 12 characters short of MAX_PATH (room for an 8.3 name).
constexpr std::size_t ClassicLimit = MAX_PATH - 12;

std::wstring ToWide(std::string_view bytes, UINT codePage) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    // The first call only measures, the second fills. As the size is passed explicitly, no closing
    // null is counted. Empty input has returned above because the call fails for a size of zero.
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(std::wstring_view wide, UINT codePage) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

bool HasPrefix(std::wstring_view path, std::wstring_view prefix) {
    return path.substr(0, prefix.size()) == prefix;
}

std::wstring FullPath(const std::wstring& path) {
    // With no buffer the call returns the size including the closing null, while a successful
    // second call returns the length without it. A length not below size therefore means the text
    // did not fit, and the path is returned as it came.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    full.resize(length < size ? length : 0);
    return full.empty() ? path : full;
}

} // namespace

std::wstring Utf16(std::string_view text) {
    return ToWide(text, CP_UTF8);
}

std::string Utf8(std::wstring_view text) {
    return FromWide(text, CP_UTF8);
}

std::wstring WidePath(std::string_view path) {
    std::wstring wide = Utf16(path);
    if (wide.size() < ClassicLimit || HasPrefix(wide, L"\\\\?\\"))
        return wide;
    const std::wstring full = FullPath(wide);
    // These prefixes also begin with two backslashes, so they are tested before the share case.
    if (HasPrefix(full, L"\\\\?\\") || HasPrefix(full, L"\\\\.\\"))
        return full;
    // Both leading backslashes are dropped: "\\server\share" becomes "\\?\UNC\server\share".
    if (HasPrefix(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string CodePageToUtf8(std::string_view bytes, unsigned codePage) {
    return Utf8(ToWide(bytes, codePage));
}

std::string Utf8ToCodePage(std::string_view text, unsigned codePage) {
    return FromWide(Utf16(text), codePage);
}

std::string SystemErrorText(unsigned long code) {
    wchar_t buffer[512];
    // IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments are passed for
    // them.
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, sizeof buffer / sizeof *buffer, nullptr);
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' ' || buffer[length - 1] == L'.'))
        --length;
    if (length == 0)
        return "System error " + std::to_string(code);
    return Utf8(std::wstring_view(buffer, length));
}

TUtf8Arguments::TUtf8Arguments(int count, wchar_t** arguments) {
    for (int index = 0; index < count; ++index)
        Texts.push_back(Utf8(arguments[index]));
    // Pointers are taken only once Texts is complete, since a growing vector moves its strings and
    // would leave earlier pointers dangling.
    for (std::string& text : Texts)
        Pointers.push_back(text.data());
    Pointers.push_back(nullptr);
}
