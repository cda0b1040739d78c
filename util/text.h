#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Letter case as file names, registry names, scripts and tables know it: only
// A to Z and a to z are letters, every other byte stays as it is, whatever the
// locale.

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsWithTextAscii(std::string_view text, std::string_view prefix);
bool EndsWithTextAscii(std::string_view text, std::string_view suffix);

// The length of a UTF-8 text in UTF-16 code units, as Windows counts the
// characters of a name: a letter beyond U+FFFF counts two.
std::size_t Utf16Length(std::string_view utf8);
// The decimal integer the whole text spells, with an optional '+' in front.
// Raises EConvertError "'<text>' is not a valid integer value" for any other
// text, the empty one included, and for a number outside int.
int StrToInt(std::string_view text);

// The byte as two upper-case hexadecimal digits, e.g. "0A".
std::string HexByte(char byte);

// A count with its noun, "1 file" or "0 files": singular for one only.
std::string Counted(int count, std::string_view singular, std::string_view plural);

// The 64-bit FNV-1a hash of the bytes: a check that tells a cut or changed
// text from the one written, not a guard against one made to pass it.
std::uint64_t Fnv1a64(std::string_view bytes);
// The number as 16 lower-case hexadecimal digits, as such a hash is written.
std::string Hex64(std::uint64_t number);

// Where the first byte from `from` on whose value is below `limit` (at most
// 128) stands, or npos. Eight bytes are passed over at a time while none is.
std::size_t FindByteBelow(std::string_view text, unsigned char limit, std::size_t from = 0);
// The same for a byte below the limit or one that is no ASCII (128 and above).
std::size_t FindByteBelowOrNotAscii(std::string_view text, unsigned char limit,
                                    std::size_t from = 0);

// Where the first of the two bytes from `from` on stands, or npos. Sixteen
// bytes are looked at at a time: one search instead of two, where what is
// sought is mostly near.
std::size_t FindEitherByte(std::string_view text, char first, char second, std::size_t from = 0);

// The lines of an 8-bit text. A line ends at CR LF, at CR alone or at LF
// alone; a line end at the very end of the text adds no empty line. The views
// point into the text.
std::vector<std::string_view> SplitLineViews(std::string_view text);

// The same lines, each a copy of its own.
std::vector<std::string> SplitLines(std::string_view text);

// The lines as they are written: each one followed by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

// Every piece of the text between the separators, empty ones too: "a,,b"
// gives "a", "", "b", and an empty text one empty piece. The views point into
// the text.
std::vector<std::string_view> SplitAt(std::string_view text, char separator);
