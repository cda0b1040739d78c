#pragma once

#include "util/errors.h"
#include "xml/xml_item.h"
#include "xml/xml_stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Raised by the reader for a stream that is not in the accepted form.
class TtbxInvalidXMLException : public Exception {
  public:
    TtbxInvalidXMLException() : Exception("Invalid file format") {}
};

// A small tag scanner that turns a byte stream into an element tree: it finds
// tags, splits each into a name and one raw attribute text, nests elements and
// checks that end tags match; everything between tags is skipped. Nesting is
// followed with an explicit stack, so any depth is read without recursion.
class TtbxXMLReader {
  public:
    // Reads from the stream's current position to the end it has now.
    explicit TtbxXMLReader(TtbxStream& stream);
    TtbxXMLReader(const TtbxXMLReader&) = delete;
    TtbxXMLReader& operator=(const TtbxXMLReader&) = delete;
    // Leaves the stream just after the last byte used, whatever was read ahead.
    ~TtbxXMLReader();

    void SetPosition(std::int64_t position);
    // Reads the first tag, which must be the "<?xml" declaration.
    void ReadHeader();
    // Reads one element with its whole subtree into the item, overwriting its
    // name and attribute text. Unless loadAll is set, an element carrying the
    // deferred-load marker keeps no children and remembers where it started.
    void ReadRootItem(TtbxXMLItem* item, bool loadAll);
    // Whether ReadRootItem(item, false) would give the item and its subtree
    // just as they stand, told while reading without making any element.
    // False where the bytes read otherwise (other names, attribute texts or
    // nesting; a deferred-load marker, which reading takes out; text between
    // tags, which reading drops) or not at all.
    bool ReadsAs(const TtbxXMLItem& item);

  private:
    enum class TagKind { None, End, Empty, Start };
    struct OpenElement;

    bool FillBuffer();
    void ScanTag();
    void ScanComment();
    TagKind ClassifyTag();
    void TakeTag(TtbxXMLItem& item) const;
    bool ClosesElement(const TtbxXMLItem& item) const;
    void CloseElement(TtbxXMLItem& item, std::int64_t start) const;
    bool MatchesTag(const TtbxXMLItem& item, TagKind kind) const;
    bool SkipsTagWrittenAs(const TtbxXMLItem& item);
    bool MatchesSubtree(const TtbxXMLItem& item);

    std::unique_ptr<char[]> Buffer;
    // The bytes at hand: the buffer's, or those the stream holds (HeldBytes).
    const char* Data = nullptr;
    std::uint32_t BufferPos = 0;
    std::uint32_t BufferEnd = 0;
    std::int64_t Offset;
    std::int64_t Size;
    TtbxStream& Stream;

    // The tag scanned last: its name is Tag[0, NameEnd), its attribute text
    // Tag[AttrStart, Tag.size()). It views the bytes at hand or TagBytes, and
    // is valid until the next scan.
    std::string_view Tag;
    std::string TagBytes;
    std::size_t NameEnd = 0;
    std::size_t AttrStart = 0;
    bool LoadAll = false;
};
