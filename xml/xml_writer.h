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
    std::string Buffer;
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

    void EndLine();
    void ReadAgain(TtbxXMLItem& item);
};
