#include "xml/xml_writer.h"

#include "xml/xml_reader.h"

#include <vector>

namespace {

constexpr std::size_t FlushThreshold = 4096;
constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

} // namespace

struct TtbxXMLWriter::OpenElement {
    TtbxXMLItem* Item;
    int Indentation;
    int NextChild;
    bool ReadAgain; // read from the source stream for this write; cleared after it
};

void TtbxXMLWriter::WriteLine(std::string_view text) {
    Buffer.append(text);
    EndLine();
}

void TtbxXMLWriter::EndLine() {
    if (AutoIndent)
        Buffer.append("\r\n");
    if (Buffer.size() > FlushThreshold)
        FlushBuffer();
}

void TtbxXMLWriter::FlushBuffer() {
    if (Buffer.empty())
        return;
    Stream.Write(Buffer.data(), Buffer.size());
    Buffer.clear();
}

void TtbxXMLWriter::WriteHeader() {
    WriteLine(Declaration);
}

void TtbxXMLWriter::WriteRootItem(TtbxXMLItem* item) {
    WriteItem(item, 0);
    FlushBuffer();
}

// Walks the subtree with a stack of open elements instead of recursion. A
// deferred element that is not in memory is read again from the source stream
// and its children dropped once it is written, also when writing fails.
void TtbxXMLWriter::WriteItem(TtbxXMLItem* item, int indentation) {
    std::vector<OpenElement> open;
    const auto enter = [&](TtbxXMLItem* element, int depthIndentation) {
        const bool readAgain = SourceStream != nullptr && element->Deferred && !element->Loaded;
        open.push_back({element, AutoIndent ? depthIndentation : 0, 0, readAgain});
        if (readAgain)
            ReadAgain(*element);
        WriteItemHead(element, open.back().Indentation);
    };
    const auto leave = [&] {
        if (open.back().ReadAgain)
            open.back().Item->Clear();
        open.pop_back();
    };
    try {
        enter(item, indentation);
        if (item->Count() == 0)
            leave();
        while (!open.empty()) {
            OpenElement& top = open.back();
            if (top.NextChild < top.Item->Count()) {
                TtbxXMLItem* const child = top.Item->Items(top.NextChild++);
                enter(child, top.Indentation + 2);
                if (child->Count() == 0)
                    leave();
                continue;
            }
            if (AutoIndent)
                Buffer.append(static_cast<std::size_t>(top.Indentation), ' ');
            Buffer.append("</").append(top.Item->Name).append(">");
            EndLine();
            leave();
        }
    } catch (...) {
        for (const OpenElement& element : open)
            if (element.ReadAgain)
                element.Item->Clear();
        throw;
    }
}

void TtbxXMLWriter::WriteItemHead(TtbxXMLItem* item, int indentation) {
    if (AutoIndent)
        Buffer.append(static_cast<std::size_t>(indentation), ' ');
    Buffer.append("<").append(item->Name);
    if (!item->AttrText.empty() || item->Deferred) {
        if (item->AttrText.empty() || item->AttrText[0] != ' ')
            Buffer.append(" ");
        Buffer.append(item->AttrText);
        if (item->Deferred)
            Buffer.append(" ld=\"0\"");
    }
    if (item->Count() == 0 && item->Value.empty()) {
        Buffer.append("/>");
        EndLine();
        return;
    }
    // The reader drops one trailing blank and then takes a final '/' as the
    // mark of an empty element: attribute text ending in '/' (or "/ ") gets
    // blanks so that it reads back as itself plus at most one blank.
    if (Buffer.back() == '/')
        Buffer.append("  ");
    else if (Buffer.ends_with("/ "))
        Buffer.append(" ");
    if (item->Count() > 0)
        Buffer.append(">");
    else
        Buffer.append(">").append(item->Value).append("</").append(item->Name).append(">");
    EndLine();
}

void TtbxXMLWriter::ReadAgain(TtbxXMLItem& item) {
    try {
        TtbxXMLReader reader(*SourceStream);
        reader.SetPosition(item.SourcePos());
        reader.ReadRootItem(&item, true);
    } catch (...) {
        item.Clear();
        throw;
    }
}
