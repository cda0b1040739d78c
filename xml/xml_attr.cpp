// Attribute access on an element's raw attribute text, by plain text search.

#include "xml/ansi_upper.h"
#include "xml/xml_escape.h"
#include "xml/xml_item.h"

#include <functional>
#include <string>

namespace {

// Where the attribute written name="..." starts in the attribute text, or npos.
// It counts only at the start of the text or right after a space, and only with
// '=' and '"' directly after its name; letter case is ignored.
std::size_t FindAttr(std::string_view attrText, std::string_view name) {
    // Elements are mostly searched for the same name over and over: the key
    // of the latest one is kept.
    thread_local std::string keyName;
    thread_local std::string upperKey;
    if (upperKey.empty() || name != keyName) {
        std::string key = " ";
        key.append(name).append("=\"");
        key = AnsiUpperCase(std::move(key));
        upperKey.clear(); // no stale key should the name not be kept
        keyName = name;
        upperKey = std::move(key);
    }
    return FindInUpperCasedAfterSpace(attrText, upperKey);
}

// Where the attribute's value starts, just after its opening quote.
std::size_t ValueStart(std::size_t attrPos, std::string_view name) {
    return attrPos + name.size() + 2;
}

// Whether the view's bytes lie in the text's buffer.
bool PointsInto(std::string_view view, const std::pmr::string& text) {
    const std::less<const char*> before;
    const char* const first = text.data();
    return !view.empty() && !before(view.data(), first) &&
           before(view.data(), first + text.capacity());
}

// Appends the attribute, escaping its value unless it is plain, with a space
// before it if asked.
template <typename Text>
void AppendPiece(Text& out, bool spaced, std::string_view name, std::string_view value,
                 TAttrValue form = TAttrValue::ToEscape) {
    if (spaced)
        out.push_back(' ');
    out.append(name).append("=\"");
    if (form == TAttrValue::Plain)
        out.append(value);
    else
        AppendEscapedXML(out, value);
    out.push_back('"');
}

// Puts the attribute in place of attrText[start, end). The piece is built
// apart first, as the name or the value may be views into the attribute text
// itself; its buffer is kept so that building allocates nothing.
void PutPiece(std::pmr::string& attrText, std::size_t start, std::size_t end, bool spaced,
              std::string_view name, std::string_view value,
              TAttrValue form = TAttrValue::ToEscape) {
    thread_local std::string piece;
    piece.clear();
    AppendPiece(piece, spaced, name, value, form);
    attrText.replace(start, end - start, piece);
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
    // A fresh element has nothing to search.
    const std::size_t start = AttrText.empty() ? std::string::npos : FindAttr(AttrText, name);
    if (start == std::string::npos) {
        AppendAttr(name, value);
        return;
    }
    const std::size_t closingQuote = AttrText.find('"', ValueStart(start, name));
    const std::size_t end = closingQuote == std::string::npos ? AttrText.size() : closingQuote + 1;
    PutPiece(AttrText, start, end, start > 0 && AttrText[start - 1] != ' ', name, value);
}

void TtbxXMLItem::AppendAttr(std::string_view name, std::string_view value, TAttrValue form) {
    const bool spaced = !AttrText.empty() && AttrText.back() != ' ';
    if (PointsInto(name, AttrText) || PointsInto(value, AttrText))
        PutPiece(AttrText, AttrText.size(), AttrText.size(), spaced, name, value, form);
    else
        AppendPiece(AttrText, spaced, name, value, form);
}
