#include "engine/macros.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Macro {
    std::string_view Name;
    std::string Value;
};

using MacroTable = std::array<Macro, 5>;

// The values stand escaped, as attribute values do: GetAttr gives back the
// very text, so a language folder named "R&D" works and one whose name holds
// character references cannot smuggle delimiters into a path.
MacroTable MacrosOf(const RecompileRequest& request) {
    const std::string version = EscapeXML(std::to_string(request.CompilerVersion));
    return {{{"%LANG%", EscapeXML(request.Language)},
             {"%VER%", version},
             {"%IVER%", version},
             {"%PVER%", version},
             {"%TEE%", EscapeXML(request.TeeName)}}};
}

// One scan from the left; the text after an inserted value is scanned on, the
// value itself is not.
std::string ExpandText(std::string_view text, const MacroTable& macros) {
    std::string expanded;
    expanded.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const Macro* found = nullptr;
        if (text[at] == '%') {
            for (const Macro& macro : macros) {
                if (text.substr(at).starts_with(macro.Name)) {
                    found = &macro;
                    break;
                }
            }
        }
        if (found) {
            expanded += found->Value;
            at += found->Name.size();
        } else {
            expanded += text[at++];
        }
    }
    return expanded;
}

} // namespace

void ExpandMacros(TtbxXMLItem& element, const RecompileRequest& request) {
    const MacroTable macros = MacrosOf(request);
    // Depth first, each element before its children, without recursion so
    // that a deep tree cannot exhaust the stack.
    std::vector<TtbxXMLItem*> pending{&element};
    while (!pending.empty()) {
        TtbxXMLItem* item = pending.back();
        pending.pop_back();
        item->AttrText = ExpandText(item->AttrText, macros);
        for (int child = item->Count() - 1; child >= 0; --child)
            pending.push_back(item->Items(child));
    }
}
