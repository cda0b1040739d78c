/*
 * Builds XML documents from strings and turns documents and element trees back into strings, so
 * that tests can compare plain text.
 */
#include "tests/xml/xml_test_support.h"

std::string WithDeclaration(const std::string& body) {
    // The declaration takes 21 characters, so the body starts at offset 21.
    return "<?xml version=\"1.0\"?>" + body;
}

void LoadText(TtbxXMLDocument& document, const std::string& text, bool allowPartialLoading) {
    document.LoadFromStream(std::make_unique<TtbxMemoryStream>(text), allowPartialLoading);
}

std::string SaveText(TtbxXMLDocument& document) {
    TtbxMemoryStream out;
    document.SaveToStream(out);
    return out.Bytes();
}

TtbxXMLItem* AddChild(TtbxXMLItem& parent, std::string name) {
    TtbxXMLItem* child = parent.Add();
    child->Name = std::move(name);
    return child;
}

std::string Dump(const TtbxXMLItem& item) {
    std::string text(item.Name);
    if (!item.AttrText.empty())
        text.append("[").append(item.AttrText).append("]");
    if (item.Deferred)
        text.append("~").append(std::to_string(item.SourcePos()));
    // The first child opens the parenthesis and later ones follow a comma: a with children b and c
    // gives a(b,c), a childless a just a.
    if (item.Count() > 0) {
        for (int i = 0; i < item.Count(); ++i)
            text.append(i > 0 ? "," : "(").append(Dump(*item.Items(i)));
        text.append(")");
    }
    return text;
}

std::string TempFolderTest::PathOf(const std::string& name) const {
    return (Folder / name).string();
}
