#pragma once

#include <iconv.h>

#include <memory>
#include <string>
#include <string_view>

// A conversion from one code page to UTF-16 through the C library's iconv.
class TIconvConverter {
  public:
    // nullptr when the library does not know the code page.
    static std::unique_ptr<TIconvConverter> Open(int codePage);
    explicit TIconvConverter(iconv_t handle) : Handle(handle) {}
    TIconvConverter(const TIconvConverter&) = delete;
    TIconvConverter& operator=(const TIconvConverter&) = delete;
    ~TIconvConverter();

    enum class TOutcome { Converted, Invalid, Incomplete };
    struct TResult {
        TOutcome Outcome;
        std::u16string Units; // only for Converted
    };
    // Converts the bytes as a whole, from the initial state.
    TResult Convert(std::string_view bytes);
    // Converts the bytes, putting U+FFFD for each byte that begins no character.
    std::u16string ConvertReplacing(std::string_view bytes);

  private:
    // One iconv call, repeated while the output does not fit; returns its errno, or 0.
    int Step(char** in, size_t* inLeft, std::u16string& units);
    // Converts as far as it can and leaves the unconverted rest in bytes;
    // returns the errno that stopped it, or 0.
    int ConvertInto(std::string_view& bytes, std::u16string& units);

    iconv_t Handle;
};
