#pragma once

#include "xml/xml_item.h"
#include "xml/xml_storage.h"
#include "xml/xml_stream.h"

#include <memory>
#include <string>

// An XML document: a root element that loading fills in place, and the stream
// it was loaded from when elements were left out of memory (deferred loading).
// The elements below the root live in the document's storage.
class TtbxXMLDocument {
  public:
    TtbxXMLDocument();
    TtbxXMLDocument(const TtbxXMLDocument&) = delete;
    TtbxXMLDocument& operator=(const TtbxXMLDocument&) = delete;
    ~TtbxXMLDocument();

    // Passed to the writer: one element per line, indented, lines ended by CR LF.
    bool AutoIndent = false;

    TtbxXMLItem* Root() const { return RootItem.get(); }
    TtbxStream* SourceStream() const { return Source.get(); }
    // Frees the held source stream, if any.
    void ReleaseSource();

    // Reads the document from the stream's position; the caller keeps the
    // stream, which is left just after the root element. Every element stays
    // in memory. Raises TtbxInvalidXMLException.
    void LoadFromStream(TtbxStream& stream);
    // The same, handing the stream over: with partial loading allowed the
    // document keeps it as its source stream and elements carrying the
    // deferred-load marker stay out of memory; otherwise it is freed at once.
    void LoadFromStream(std::unique_ptr<TtbxStream> stream, bool AllowPartialLoading);
    // Opens the file for reading (other writers denied) and loads it with
    // partial loading allowed; the document holds the file open. Raises
    // EFileError or TtbxInvalidXMLException.
    void LoadFromFile(const std::string& fileName);

    // Writes the declaration and the tree, reading deferred elements again.
    void SaveToStream(TtbxStream& stream);
    // Writes the document to memory, reads it back from there with partial
    // loading allowed, and replaces the file whole with it (util's
    // ReplaceFileBytes: the old file stays until the new one is stored). The
    // document then mirrors the file's content, held in memory as its source
    // stream; it is loaded anew only where the read-back differs from what it
    // holds. Raises the writer's and the reader's errors before the file is
    // touched, EFileError when it cannot be replaced.
    void SaveToFile(const std::string& fileName);

  private:
    void Load(TtbxStream& stream, bool allowPartialLoading);
    // Whether loading the stream with partial loading allowed would give the
    // document as it stands.
    bool ReadsBackAsItStands(TtbxStream& stream) const;

    TtbxXMLStorage* Storage; // lets go of itself: see ~TtbxXMLDocument
    std::unique_ptr<TtbxXMLItem> RootItem;
    std::unique_ptr<TtbxStream> Source;
};
