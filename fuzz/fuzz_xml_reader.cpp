// Feeds any bytes to the reader, with and without partial loading. Whatever
// loads must save, and what was saved must load again.

#include "xml/tbxXML.h"

#include <cstdint>
#include <cstdlib>
#include <string>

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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadSaveLoad(bytes, false);
    LoadSaveLoad(bytes, true);
    return 0;
}
