/*
 * Builds two synthetic XML documents, one flat and one nested, by appending to a string until it
 * reaches the requested size. Each function starts its own Sequence from the same seed, so its
 * output depends on approximateBytes alone and calls don't affect one another. AppendText draws
 * from that generator, and an added, dropped or reordered draw changes the bytes that follow.
 */
#include "bench/xml/xml_shapes.h"

#include <cstdint>

namespace {

// A small deterministic generator, so every run measures the same bytes.
class Sequence {
  public:
    std::uint32_t Next(std::uint32_t below) {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short cycles, so the top 31 bits are used;
        // below must not be zero.
        return static_cast<std::uint32_t>(State >> 33) % below;
    }

  private:
    std::uint64_t State = 42;
};

// Escaped text as SetAttr stores it: words, references and UTF-8 letters.
void AppendText(std::string& out, Sequence& random) {
    static const char* const Pieces[] = {"Open ",      "the ",
                                         "file ",      "&#34;%s&#34; ",
                                         "failed ",    "&#60;none&#62; ",
                                         "&#13;&#10;", "\xd0\x9f\xd1\x83\xd1\x81\xd0\xba ",
                                         "& ",         "Export ",
                                         "to ",        "PDF "};
    const std::uint32_t words = 3 + random.Next(10);
    for (std::uint32_t i = 0; i < words; ++i) {
        const char* piece = Pieces[random.Next(sizeof Pieces / sizeof Pieces[0])];
        // A bare ampersand would make the XML ill-formed, so that piece goes out as a reference;
        // "&#34;" has '#' second and passes unchanged.
        out += piece[0] == '&' && piece[1] == ' ' ? "&#38; " : piece;
    }
}

void AppendNumber(std::string& out, std::uint32_t number) {
    out += std::to_string(number);
}

} // namespace

std::string ConverterShapeDocument(std::size_t approximateBytes) {
    Sequence random;
    std::string out;
    out.reserve(approximateBytes + 256);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1251\">\r\n";
    // The size is tested before each element, so the last one may overrun the request; 0 gives an
    // empty root.
    for (std::uint32_t n = 0; out.size() < approximateBytes; ++n) {
        out += "  <StrRes Name=\"SResource";
        AppendNumber(out, n);
        out += "\" Text=\"";
        AppendText(out, random);
        out += "\"/>\r\n";
    }
    out += "</Resources>\r\n";
    return out;
}

std::string NestedShapeDocument(std::size_t approximateBytes) {
    constexpr int Depth = 5, Fanout = 5;
    Sequence random;
    std::string out;
    out.reserve(approximateBytes + 65536);
    out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Library version=\"2.1.6.0\">\r\n";
    std::uint32_t serial = 0;
    // One subtree at a time, walked with an explicit path of child counters.
    while (out.size() < approximateBytes) {
        // path[level] counts the children begun in the open group at that level. One subtree holds
        // 781 groups and 3125 items, and the size is not tested again until it is complete.
        int path[Depth + 1] = {};
        int level = 0;
        const auto indent = [&](int depth) {
            out.append(static_cast<std::size_t>(2 * depth + 2), ' ');
        };
        indent(0);
        out += "<group name=\"g0\" level=\"0\">\r\n";
        while (level >= 0) {
            if (path[level] == Fanout) {
                indent(level);
                out += "</group>\r\n";
                --level;
                continue;
            }
            ++path[level];
            if (level + 1 < Depth) {
                ++level;
                // Once a sibling has closed, this slot still holds 5; without the reset the new
                // group would close with no children.
                path[level] = 0;
                indent(level);
                out += "<group name=\"g";
                AppendNumber(out, ++serial);
                out += "\" level=\"";
                AppendNumber(out, static_cast<std::uint32_t>(level));
                out += "\">";
                out += random.Next(4) == 0 ? "some text <!-- a comment -->\r\n" : "\r\n";
            } else {
                indent(level + 1);
                out += "<item key=\"k";
                AppendNumber(out, ++serial);
                out += "\" value=\"";
                AppendText(out, random);
                out += "\"/>\r\n";
            }
        }
    }
    out += "</Library>\r\n";
    return out;
}
