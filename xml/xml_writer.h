#pragma once

#include "xml/xml_item.h"
#include "xml/xml_stream.h"

#include <string>
#include <string_view>

// Writes an element tree to a byte stream: the declaration, then the root
// element with its subtree. Attribute texts and values are written unchanged,
// byte for byte. Output is gathered and written in pieces of a little more than
// 4096 bytes; nesting is followed without recursion.
class TtbxXMLWriter {
  public:
    explicit TtbxXMLWriter(TtbxStream& stream) : Stream(stream) {}
    TtbxXMLWriter(const TtbxXMLWriter&) = delete;
    TtbxXMLWriter& operator=(const TtbxXMLWriter&) = delete;

    // One element per line, two spaces of indentation per level, CR LF.
    bool AutoIndent = false;

  private:
    // The output gathered: its first Used bytes; past them, room for more.
    std::string Buffer;
    std::size_t Used = 0;
    TtbxStream& Stream;

  public:
    // Deferred elements are read again from here while they are written.
    TtbxStream* SourceStream = nullptr;

    // Appends the text (and CR LF with AutoIndent); flushes above 4096 bytes.
    void WriteLine(std::string_view text);
    void FlushBuffer();
    void WriteHeader();
    // Writes the element with its subtree and flushes.
    void WriteRootItem(TtbxXMLItem* item);
    void WriteItem(TtbxXMLItem* item, int indentation);
    // The start tag, or the whole element when it has no children.
    void WriteItemHead(TtbxXMLItem* item, int indentation);

  private:
    struct OpenElement;

    // Room for count bytes and a line end after the output; what is put there
    // joins the output when EndLine is given its end.
    char* Room(std::size_t count);
    // Ends a line put into the room up to `end` (with CR LF with AutoIndent).
    void EndLine(char* end);
    void ReadAgain(TtbxXMLItem& item);
};
