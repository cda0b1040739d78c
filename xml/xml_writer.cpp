#include "xml/xml_writer.h"

#include "xml/xml_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t FlushThreshold = 4096;
// The buffer's room is made in steps of at least this many bytes, a flush's
// worth and a line after it; it is used again after each flush, not cleared.
constexpr std::size_t RoomStep = 8192;
constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view LoadMarker = " ld=\"0\"";

// std::copy, unlike memcpy, takes an empty view without a data pointer.
char* Put(char* at, std::string_view bytes) {
    return std::copy(bytes.begin(), bytes.end(), at);
}

char* PutBlanks(char* at, std::size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

} // namespace

struct TtbxXMLWriter::OpenElement {
    TtbxXMLItem* Item;
    int Indentation;
    int NextChild;
    bool ReadAgain; // read from the source stream for this write; cleared after it
};

char* TtbxXMLWriter::Room(std::size_t count) {
    count += LineEnd.size();
    if (Buffer.size() - Used < count)
        Buffer.resize(Used + std::max(count, RoomStep));
    return Buffer.data() + Used;
}

void TtbxXMLWriter::EndLine(char* end) {
    if (AutoIndent)
        end = Put(end, LineEnd);
    Used = static_cast<std::size_t>(end - Buffer.data());
    if (Used > FlushThreshold)
        FlushBuffer();
}

void TtbxXMLWriter::WriteLine(std::string_view text) {
    EndLine(Put(Room(text.size()), text));
}

void TtbxXMLWriter::FlushBuffer() {
    if (Used == 0)
        return;
    Stream.Write(Buffer.data(), Used);
    Used = 0;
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
            const std::string_view name = top.Item->Name;
            const auto blanks = static_cast<std::size_t>(top.Indentation);
            char* at = PutBlanks(Room(blanks + name.size() + 3), blanks);
            at = Put(Put(at, "</"), name);
            *at++ = '>';
            EndLine(at);
            leave();
        }
    } catch (...) {
        for (const OpenElement& element : open)
            if (element.ReadAgain)
                element.Item->Clear();
        throw;
    }
}

// The piece is sized once, for the most it can take, and put in place.
void TtbxXMLWriter::WriteItemHead(TtbxXMLItem* item, int indentation) {
    const std::size_t blanks = AutoIndent ? static_cast<std::size_t>(indentation) : 0;
    const std::string_view name = item->Name;
    const std::string_view attrText = item->AttrText;
    const std::string_view value = item->Value;
    const bool hasChildren = item->Count() > 0;
    // "<" " " "  " ">" "</" ">" besides the texts.
    char* at =
        Room(blanks + 2 * name.size() + attrText.size() + LoadMarker.size() + value.size() + 8);
    at = PutBlanks(at, blanks);
    *at++ = '<';
    at = Put(at, name);
    if (!attrText.empty() || item->Deferred) {
        if (attrText.empty() || attrText[0] != ' ')
            *at++ = ' ';
        at = Put(at, attrText);
        if (item->Deferred)
            at = Put(at, LoadMarker);
    }
    if (!hasChildren && value.empty()) {
        EndLine(Put(at, "/>"));
        return;
    }
    // The reader drops one trailing blank and then takes a final '/' as the
    // mark of an empty element: attribute text ending in '/' (or "/ ") gets
    // blanks so that it reads back as itself plus at most one blank. A blank
    // last has the '<' at least before it.
    if (at[-1] == '/')
        at = Put(at, "  ");
    else if (at[-1] == ' ' && at[-2] == '/')
        *at++ = ' ';
    *at++ = '>';
    if (!hasChildren) {
        at = Put(Put(Put(at, value), "</"), name);
        *at++ = '>';
    }
    EndLine(at);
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
