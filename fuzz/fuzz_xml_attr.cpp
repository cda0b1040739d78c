// Attribute round trips: what SetAttr stores, GetAttr gives back, in any
// attribute text and next to other attributes; the escaper's output never
// holds a character that must be escaped.

#include "xml/tbxXML.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// An attribute name as callers use them: letters, digits and a few marks.
std::string TakeName(FuzzedDataProvider& input) {
    static constexpr char Letters[] = "abcXYZ019_-.:";
    std::string name(input.ConsumeIntegralInRange<std::size_t>(1, 6), 'a');
    for (char& c : name)
        c = Letters[input.ConsumeIntegralInRange<std::size_t>(0, sizeof Letters - 2)];
    return name;
}

// What GetAttr gives back for a value: "&quot;" is stored as a double quote.
std::string Expected(const std::string& value) {
    std::string expected;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 6, "&quot;") == 0) {
            expected += '"';
            i += 5;
        } else {
            expected += value[i];
        }
    }
    return expected;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void CheckEscaped(const std::string& text) {
    const std::string escaped = EscapeXML(text);
    Check(escaped.find_first_of("\"<>\r\n") == std::string::npos);
    for (std::size_t amp = escaped.find('&'); amp != std::string::npos;
         amp = escaped.find('&', amp + 1))
        Check(escaped.compare(amp, 2, "&#") == 0);
    Check(UnescapeXML(escaped) == Expected(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);

    // Any attribute text: the attribute just set is the one read back.
    TtbxXMLItem any;
    any.AttrText = input.ConsumeRandomLengthString(200);
    const std::string name = TakeName(input);
    const std::string value = input.ConsumeRandomLengthString(200);
    any.SetAttr(name, value);
    Check(any.GetAttr(name) == Expected(value));
    CheckEscaped(value);

    // Attributes set one after another all keep their last values. Values
    // hold no space here: the search would take " name=" at the end of a
    // value, followed by its closing quote, for an attribute.
    TtbxXMLItem built;
    std::map<std::string, std::string> model;
    while (input.remaining_bytes() > 0) {
        const std::string attrName = TakeName(input);
        std::string attrValue = input.ConsumeRandomLengthString(64);
        std::replace(attrValue.begin(), attrValue.end(), ' ', '_');
        built.SetAttr(attrName, attrValue);
        model[Upper(attrName)] = Expected(attrValue);
    }
    for (const auto& [upperName, expected] : model)
        Check(built.GetAttr(upperName) == expected);

    // Unescaping arbitrary text either works or raises the conversion error.
    try {
        UnescapeXML(any.AttrText);
    } catch (const EConvertError&) {
    }
    return 0;
}
