// Feeds any bytes to the reader, with and without partial loading. Whatever
// loads must save, and what was saved must load again.

#include "xml/tbxXML.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads attributes of the first elements the way the wizard does.
void ReadSomeAttributes(const TtbxXMLItem& root) {
    for (int i = 0; i < root.Count() && i < 8; ++i) {
        try {
            root.Items(i)->GetAttr("name");
        } catch (const EConvertError&) {
            // A malformed character reference: expected for arbitrary input.
        }
    }
}

std::string Save(TtbxXMLDocument& document) {
    TtbxMemoryStream out;
    document.SaveToStream(out);
    return out.Bytes();
}

// Whether the two subtrees are alike in all a reader sets or compares.
bool SameTree(const TtbxXMLItem& first, const TtbxXMLItem& second) {
    std::vector<std::pair<const TtbxXMLItem*, const TtbxXMLItem*>> pending{{&first, &second}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->Name != b->Name || a->AttrText != b->AttrText || a->Value != b->Value ||
            a->Count() != b->Count() || a->Loaded != b->Loaded || a->Deferred != b->Deferred ||
            a->SourcePos() != b->SourcePos())
            return false;
        for (int i = 0; i < a->Count(); ++i)
            pending.emplace_back(a->Items(i), b->Items(i));
    }
    return true;
}

// The saved bytes may be told to read as the document only where a load of
// them, as the read-back check takes them, gives the document.
void CheckReadsAs(const std::string& saved, const TtbxXMLItem& root) {
    TtbxMemoryStream stream(saved);
    TtbxXMLReader reader(stream);
    reader.ReadHeader();
    if (!reader.ReadsAs(root))
        return;
    TtbxXMLDocument loaded;
    try {
        loaded.LoadFromStream(std::make_unique<TtbxMemoryStream>(saved), true);
    } catch (const TtbxInvalidXMLException&) {
        std::abort();
    }
    if (!SameTree(*loaded.Root(), root))
        std::abort();
}

// Texts no load gives (with '<', '>', a leading blank...): the first child's
// attribute text and name take bytes of the input, and the check runs on the
// bytes saved then.
void CheckReadsAsWithTextsSetByHand(TtbxXMLDocument& document, const std::string& bytes) {
    if (document.Root()->Count() == 0 || bytes.size() < 2)
        return;
    TtbxXMLItem& child = *document.Root()->Items(0);
    child.AttrText.append(bytes.substr(bytes.size() / 2));
    child.Name.append(bytes.substr(0, 2));
    CheckReadsAs(Save(document), *document.Root());
}

void LoadSaveLoad(const std::string& bytes, bool allowPartialLoading) {
    TtbxXMLDocument document;
    try {
        document.LoadFromStream(std::make_unique<TtbxMemoryStream>(bytes), allowPartialLoading);
    } catch (const TtbxInvalidXMLException&) {
        return;
    }
    ReadSomeAttributes(*document.Root());
    const std::string saved = Save(document);
    TtbxXMLDocument again;
    TtbxMemoryStream savedStream(saved);
    again.LoadFromStream(savedStream); // the writer's output is always readable
    if (savedStream.Position() != savedStream.Size())
        std::abort(); // the whole output is one document
    CheckReadsAs(saved, *document.Root());
    CheckReadsAsWithTextsSetByHand(document, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadSaveLoad(bytes, false);
    LoadSaveLoad(bytes, true);
    return 0;
}
