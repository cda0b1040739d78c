#pragma once

// The one boundary between the text inside (UTF-8 in std::string) and
// Windows' wide (UTF-16) calls. Windows build only: every W call of the
// system's Windows code takes its strings from here and gives them back here.

#include <string>
#include <string_view>
#include <vector>

// UTF-8 as UTF-16; a byte that is no part of UTF-8 becomes U+FFFD.
std::wstring Utf16(std::string_view text);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// A path for the wide file calls: UTF-16, and a full path that passes the
// classic limit of 260 characters (248 for a folder) gets the long-path
// prefix ("\\?\", "\\?\UNC\" for a share), made absolute and its delimiters
// backslashes first, as that prefix takes a path literally.
std::wstring WidePath(std::string_view path);

// Bytes in the Windows code page `codePage` as UTF-8.
std::string CodePageToUtf8(std::string_view bytes, unsigned codePage);

// UTF-8 as bytes in the Windows code page `codePage`; a letter the code page
// lacks becomes its nearest or '?', as Windows converts it.
std::string Utf8ToCodePage(std::string_view text, unsigned codePage);

// The system's message for a Windows error code (GetLastError, LSTATUS),
// without its closing full stop; "System error <code>" when it has none.
std::string SystemErrorText(unsigned long code);

// The program's own arguments, as wmain or __wargv give them, in UTF-8 and
// in the argc/argv form that the programs' shared code takes.
class TUtf8Arguments {
  public:
    TUtf8Arguments(int count, wchar_t** arguments);
    TUtf8Arguments(const TUtf8Arguments&) = delete;
    TUtf8Arguments& operator=(const TUtf8Arguments&) = delete;
    int Count() const { return static_cast<int>(Texts.size()); }
    char** Values() { return Pointers.data(); }

  private:
    std::vector<std::string> Texts;
    std::vector<char*> Pointers; // into Texts, null-terminated like argv
};
