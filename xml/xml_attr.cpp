// Attribute access on an element's raw attribute text, by plain text search.

#include "xml/ansi_upper.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

namespace {

// Where the attribute written name="..." starts in the attribute text, or npos.
// It counts only at the start of the text or right after a space, and only with
// '=' and '"' directly after its name; letter case is ignored.
std::size_t FindAttr(const std::string& attrText, const std::string& name) {
    const std::string key = AnsiUpperCase(" " + name + "=\"");
    return AnsiUpperCase(" " + attrText).find(key);
}

// Where the attribute's value starts, just after its opening quote.
std::size_t ValueStart(std::size_t attrPos, const std::string& name) {
    return attrPos + name.size() + 2;
}

} // namespace

std::string TtbxXMLItem::GetAttr(const std::string& name) const {
    const std::size_t pos = FindAttr(AttrText, name);
    if (pos == std::string::npos)
        return {};
    const std::size_t start = ValueStart(pos, name);
    const std::size_t closingQuote = AttrText.find('"', start);
    if (closingQuote == std::string::npos)
        return {};
    return UnescapeXML(std::string_view(AttrText).substr(start, closingQuote - start));
}

void TtbxXMLItem::SetAttr(const std::string& name, const std::string& value) {
    std::string piece = name + "=\"" + EscapeXML(value) + "\"";
    std::size_t insertAt = FindAttr(AttrText, name);
    if (insertAt != std::string::npos) {
        const std::size_t closingQuote = AttrText.find('"', ValueStart(insertAt, name));
        const std::size_t end =
            closingQuote == std::string::npos ? AttrText.size() : closingQuote + 1;
        AttrText.erase(insertAt, end - insertAt);
    } else {
        insertAt = AttrText.size();
    }
    if (insertAt > 0 && AttrText[insertAt - 1] != ' ')
        piece.insert(0, 1, ' ');
    AttrText.insert(insertAt, piece);
}
