#include "xml/xml_document.h"

#include "util/fs.h"
#include "xml/xml_reader.h"
#include "xml/xml_writer.h"

namespace {

// The bytes of a save, written into the buffer the thread's latest save left
// and, once the document lets go of them, left for the next.
class TSavedBytes final : public TtbxMemoryStream {
  public:
    TSavedBytes() : TtbxMemoryStream(TtbxXMLStorage::TakeSaveBuffer()) {}
    ~TSavedBytes() override { TtbxXMLStorage::KeepSaveBuffer(TakeBytes()); }
};

} // namespace

TtbxXMLDocument::TtbxXMLDocument()
    : Storage(TtbxXMLStorage::Create()), RootItem(std::make_unique<TtbxXMLItem>()) {
    // The root's own texts stay on the heap: the storage starts over whenever
    // its last element is freed, which the root outlives.
    RootItem->Storage = Storage;
}

TtbxXMLDocument::~TtbxXMLDocument() {
    ReleaseSource();
    RootItem.reset();
    // Elements moved into other documents keep the storage until they go.
    Storage->ReleaseByDocument();
}

void TtbxXMLDocument::ReleaseSource() {
    Source.reset();
}

void TtbxXMLDocument::LoadFromStream(TtbxStream& stream) {
    // The held source may be the very stream given; it then lives to the end of the load.
    std::unique_ptr<TtbxStream> formerSource = std::move(Source);
    if (formerSource.get() != &stream)
        formerSource.reset();
    Load(stream, false);
}

void TtbxXMLDocument::LoadFromStream(std::unique_ptr<TtbxStream> stream, bool AllowPartialLoading) {
    ReleaseSource();
    Load(*stream, AllowPartialLoading);
    if (AllowPartialLoading)
        Source = std::move(stream);
}

void TtbxXMLDocument::LoadFromFile(const std::string& fileName) {
    LoadFromStream(std::make_unique<TtbxFileStream>(fileName, TtbxFileMode::OpenRead), true);
}

void TtbxXMLDocument::Load(TtbxStream& stream, bool allowPartialLoading) {
    TtbxXMLReader reader(stream);
    RootItem->Clear();
    // The root is filled anew: whether it was deferred is decided by this read.
    RootItem->Deferred = false;
    RootItem->Loaded = true;
    RootItem->SetSourcePos(0);
    reader.ReadHeader();
    reader.ReadRootItem(RootItem.get(), !allowPartialLoading);
}

void TtbxXMLDocument::SaveToStream(TtbxStream& stream) {
    TtbxXMLWriter writer(stream);
    writer.AutoIndent = AutoIndent;
    writer.SourceStream = Source.get();
    writer.WriteHeader();
    writer.WriteRootItem(RootItem.get());
}

bool TtbxXMLDocument::ReadsBackAsItStands(TtbxStream& stream) const {
    TtbxXMLReader reader(stream);
    try {
        reader.ReadHeader();
    } catch (const TtbxInvalidXMLException&) {
        return false;
    }
    return reader.ReadsAs(*RootItem);
}

void TtbxXMLDocument::SaveToFile(const std::string& fileName) {
    auto saved = std::make_unique<TSavedBytes>();
    SaveToStream(*saved);
    const TtbxMemoryStream& bytes = *saved;
    // Read back before the file is touched: what does not load whole is not
    // written. The document then mirrors the file's new content from memory,
    // so nothing is lost when the file cannot be replaced, and it no longer
    // holds the file it was loaded from, which may be the one to replace.
    // Where the bytes read back as the document stands, it mirrors them
    // already; otherwise it is loaded from them.
    saved->SetPosition(0);
    if (ReadsBackAsItStands(*saved)) {
        Source = std::move(saved);
    } else {
        saved->SetPosition(0);
        LoadFromStream(std::move(saved), true);
    }
    ReplaceFileBytes(fileName, bytes.Bytes());
}
