// Attribute access on an element's raw attribute text, by plain text search.

#include "xml/ansi_upper.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

namespace {

// Where the attribute written name="..." starts in the attribute text, or npos.
// It counts only at the start of the text or right after a space, and only with
// '=' and '"' directly after its name; letter case is ignored.
std::size_t FindAttr(std::string_view attrText, std::string_view name) {
    std::string key = " ";
    key.append(name).append("=\"");
    return FindInUpperCasedAfterSpace(attrText, AnsiUpperCase(std::move(key)));
}

// Where the attribute's value starts, just after its opening quote.
std::size_t ValueStart(std::size_t attrPos, std::string_view name) {
    return attrPos + name.size() + 2;
}

} // namespace

std::string TtbxXMLItem::GetAttr(std::string_view name) const {
    const std::size_t pos = FindAttr(AttrText, name);
    if (pos == std::string::npos)
        return {};
    const std::size_t start = ValueStart(pos, name);
    const std::size_t closingQuote = AttrText.find('"', start);
    if (closingQuote == std::string::npos)
        return {};
    return UnescapeXML(std::string_view(AttrText).substr(start, closingQuote - start));
}

void TtbxXMLItem::SetAttr(std::string_view name, std::string_view value) {
    // The piece is built apart first, as the name or the value may be views
    // into AttrText itself; its buffer is kept so that building allocates nothing.
    thread_local std::string piece;
    std::size_t start = FindAttr(AttrText, name);
    std::size_t end = start;
    if (start == std::string::npos) {
        start = end = AttrText.size();
    } else {
        const std::size_t closingQuote = AttrText.find('"', ValueStart(start, name));
        end = closingQuote == std::string::npos ? AttrText.size() : closingQuote + 1;
    }
    piece.clear();
    if (start > 0 && AttrText[start - 1] != ' ')
        piece.push_back(' ');
    piece.append(name).append("=\"");
    AppendEscapedXML(piece, value);
    piece.push_back('"');
    AttrText.replace(start, end - start, piece);
}
