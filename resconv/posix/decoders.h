#pragma once

#include <memory>
#include <string>
#include <string_view>

// Converts text in one code page to UTF-16 the way the Windows conversion
// without flags does, where there is no MultiByteToWideChar.
class TCodePageDecoder {
  public:
    virtual ~TCodePageDecoder() = default;
    // Puts the text's units into `units`, in place of what it held.
    virtual void Decode(std::string_view text, std::u16string& units) = 0;
};

// nullptr when the code page cannot be converted from.
std::unique_ptr<TCodePageDecoder> MakeDecoder(int codePage);
