#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

// Attribute values stand escaped in an element's attribute text: line feed,
// carriage return, double quote, ampersand, less-than and greater-than become
// decimal character references, and "&quot;" becomes "&#34;". Every other byte
// is copied unchanged.
std::string EscapeXML(std::string_view text);
// Whether EscapeXML changes the byte, or may change some byte of the eight
// (the first byte of a word's memory is its lowest); a text without any such
// byte is its own escaped form.
bool IsEscapedByte(char c);
bool MayHoldEscapedByte(std::uint64_t group);
// Appends EscapeXML(text) to out.
void AppendEscapedXML(std::string& out, std::string_view text);
void AppendEscapedXML(std::pmr::string& out, std::string_view text);

// Replaces each decimal character reference "&#N;" by the byte N modulo 256, in
// one pass (a byte produced is never the start of another reference). Named
// references stay as they are. Raises EConvertError naming the digits when the
// text between "&#" and the next ";" is not a decimal number below 2^31.
std::string UnescapeXML(std::string_view text);
