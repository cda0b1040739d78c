#include "xml/xml_document.h"

#include "xml/xml_reader.h"
#include "xml/xml_writer.h"

namespace {

// Passes what is written on to another stream in large pieces, so that a file
// takes few system calls. What is still held when it is destroyed is lost:
// Flush() raises the target's write errors.
class TGatheringStream final : public TtbxStream {
  public:
    explicit TGatheringStream(TtbxStream& target) : Target(target) {}

    void Flush() {
        if (Pending.empty())
            return;
        Target.Write(Pending.data(), Pending.size());
        Pending.clear();
    }

    std::size_t Read(void* buffer, std::size_t count) override {
        Flush();
        return Target.Read(buffer, count);
    }
    void Write(const void* buffer, std::size_t count) override {
        Pending.append(static_cast<const char*>(buffer), count);
        if (Pending.size() >= PieceSize)
            Flush();
    }
    std::int64_t Size() override {
        Flush();
        return Target.Size();
    }
    std::int64_t Position() override {
        return Target.Position() + static_cast<std::int64_t>(Pending.size());
    }
    void SetPosition(std::int64_t position) override {
        Flush();
        Target.SetPosition(position);
    }

  private:
    static constexpr std::size_t PieceSize = 65536;
    TtbxStream& Target;
    std::string Pending;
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

void TtbxXMLDocument::SaveToFile(const std::string& fileName) {
    const std::string tempName = fileName + ".tmp";
    auto temp = std::make_unique<TtbxFileStream>(tempName, TtbxFileMode::Create);
    try {
        TGatheringStream gathered(*temp);
        SaveToStream(gathered);
        gathered.Flush();
    } catch (...) {
        // A partly written temporary file is of no use; the named file is untouched.
        temp.reset();
        DeleteFileNamed(tempName);
        throw;
    }
    temp.reset();
    ReleaseSource();
    if (!ReplaceFileWith(fileName, tempName)) {
        // The new content is complete in the temporary file: the document
        // mirrors that file so that nothing is lost, and the caller learns
        // that the named file still holds the old content.
        LoadFromFile(tempName);
        throw EFileError("Cannot replace file \"" + fileName + "\" by \"" + tempName + "\"");
    }
    LoadFromFile(fileName);
}
