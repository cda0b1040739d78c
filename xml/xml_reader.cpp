#include "xml/xml_reader.h"

#include "util/byte_groups.h"
#include "util/text.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t BufferSize = 4096;
// The most of a stream's held bytes taken at a time (positions in them are 32-bit).
constexpr std::int64_t HeldRunLimit = std::int64_t{1} << 30;
constexpr std::size_t InitialTagRoom = 4096;
constexpr std::int64_t SourcePosLimit = std::int64_t{1} << 40;
// The deferred-load marker, matched ignoring letter case.
constexpr std::string_view DeferMarker = " ld=\"0\"";
// What begins a comment right after its '<'.
constexpr std::string_view CommentOpener = "!--";

std::size_t FindDeferMarker(std::string_view attrText) {
    // Only the letters can differ in case: find the rest, then compare them.
    constexpr std::size_t letters = 3; // " ld"
    for (std::size_t at = attrText.find("=\"0\"", letters); at != std::string_view::npos;
         at = attrText.find("=\"0\"", at + 1))
        if (SameTextAscii(attrText.substr(at - letters, letters), DeferMarker.substr(0, letters)))
            return at - letters;
    return std::string_view::npos;
}

// Where the next tag's '<' stands in the bytes at hand, or npos. It mostly
// follows a line end and an indentation: the first sixteen bytes are looked
// at inline.
std::size_t FindTagOpener(std::string_view bytes) {
    if (bytes.size() < ByteVectorSize)
        return bytes.find('<');
    TByteVector first;
    LoadByteVector(bytes.data(), first);
    const auto marks = first == static_cast<unsigned char>('<');
    return AnyMarked(marks) ? FirstMarked(marks) : bytes.find('<', ByteVectorSize);
}

// Whether the text starts with the name and the name holds no byte that
// ends a tag or a tag's name.
bool StartsWithPlainName(std::string_view text, std::string_view name) {
    if (text.size() < name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (text[i] != c || c == '<' || c == '>' || c == ' ' || c == '/')
            return false;
    }
    return true;
}

// Whether the element, as a tag written name, blank, attribute text and
// "/>", would read back as itself by the rules of ScanTag and ClassifyTag
// alone, given that its name is plain (StartsWithPlainName) and its
// attribute text holds no '<' or '>': the attribute text does not start
// with a blank (which would read as a second one), and the tag is no comment.
bool IsWrittenAsPlainEmptyTag(const TtbxXMLItem& item) {
    return !item.Name.empty() && !item.AttrText.empty() && item.AttrText[0] != ' ' &&
           item.Count() == 0 && item.Value.empty() && item.Loaded && !item.Deferred &&
           item.SourcePos() == 0 && !std::string_view(item.Name).starts_with(CommentOpener);
}

} // namespace

struct TtbxXMLReader::OpenElement {
    TtbxXMLItem* Item;
    std::int64_t Start;     // where the scan for its start tag began
    std::size_t FirstChild; // its first completed child on the stack of completed elements
};

TtbxXMLReader::TtbxXMLReader(TtbxStream& stream)
    : Buffer(new char[BufferSize]), Offset(stream.Position()), Size(stream.Size()), Stream(stream) {
    TagBytes.reserve(InitialTagRoom);
}

TtbxXMLReader::~TtbxXMLReader() {
    try {
        Stream.SetPosition(Offset);
    } catch (...) {
        // A stream that cannot seek keeps its position; nothing more to do here.
    }
}

void TtbxXMLReader::SetPosition(std::int64_t position) {
    Stream.SetPosition(position);
    Offset = position;
    BufferPos = 0;
    BufferEnd = 0;
}

void TtbxXMLReader::ReadHeader() {
    ScanTag();
    if (Tag.substr(0, NameEnd).substr(0, 4) != "?xml")
        throw TtbxInvalidXMLException();
}

// True when a byte is ready at the buffer position; refills the buffer when it
// is used up. A stream that delivers nothing more ends the data early.
bool TtbxXMLReader::FillBuffer() {
    if (BufferPos < BufferEnd)
        return true;
    if (Offset >= Size)
        return false;
    BufferPos = 0;
    // Bytes the stream holds in memory are read where they stand.
    const std::string_view held = Stream.HeldBytes();
    if (static_cast<std::int64_t>(held.size()) >= Size) {
        Data = held.data() + Offset;
        BufferEnd = static_cast<std::uint32_t>(std::min(Size - Offset, HeldRunLimit));
        return true;
    }
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(BufferSize), Size - Offset));
    Data = Buffer.get();
    BufferEnd = static_cast<std::uint32_t>(Stream.Read(Buffer.get(), wanted));
    return BufferEnd > 0;
}

// Scans the next tag into Tag, skipping text and comments. At the end of the
// data outside a tag or inside a comment the tag is empty; inside a tag it is
// an error. Whole runs of the buffer are searched at once; the outcome is that
// of handling one byte at a time. A tag that lies whole in the bytes at hand
// is viewed where it stands; one cut by their end is gathered in TagBytes.
void TtbxXMLReader::ScanTag() {
    TagBytes.clear();
    Tag = {};
    bool inTag = false;
    bool viewed = false;
    while (FillBuffer()) {
        const char* const from = Data + BufferPos;
        const std::size_t available = BufferEnd - BufferPos;
        const auto consume = [this](std::size_t n) {
            BufferPos += static_cast<std::uint32_t>(n);
            Offset += static_cast<std::int64_t>(n);
        };
        if (!inTag) {
            const auto* lt = static_cast<const char*>(std::memchr(from, '<', available));
            consume(lt == nullptr ? available : static_cast<std::size_t>(lt - from) + 1);
            inTag = lt != nullptr;
            continue;
        }
        // A tag whose first three bytes are at hand and are no comment opener
        // is taken in runs at once.
        const bool noComment = TagBytes.empty() && available >= CommentOpener.size() &&
                               std::string_view(from, CommentOpener.size()) != CommentOpener;
        if (TagBytes.size() < CommentOpener.size() && !noComment) {
            // Byte by byte until a comment opener "!--" can be told apart.
            const char c = *from;
            consume(1);
            if (c == '>') {
                inTag = false;
                break;
            }
            if (c == '<')
                throw TtbxInvalidXMLException();
            TagBytes.push_back(c);
            if (TagBytes == CommentOpener) {
                TagBytes.clear();
                ScanComment();
                inTag = false;
            }
            continue;
        }
        // The tag's end, unless a '<' comes first.
        const std::size_t found = FindEitherByte(std::string_view(from, available), '<', '>');
        const bool ended = found != std::string_view::npos;
        const std::size_t run = ended ? found : available;
        if (ended && from[found] == '<') {
            consume(found + 1);
            throw TtbxInvalidXMLException();
        }
        if (ended && TagBytes.empty()) {
            Tag = std::string_view(from, run);
            viewed = true;
        } else {
            TagBytes.append(from, run);
        }
        if (ended) {
            consume(run + 1);
            inTag = false;
            break;
        }
        consume(run);
    }
    if (inTag)
        throw TtbxInvalidXMLException();
    if (!viewed)
        Tag = TagBytes;
    if (!Tag.empty() && Tag.back() == ' ')
        Tag.remove_suffix(1);
    const std::size_t space = Tag.find(' ');
    NameEnd = space == std::string::npos ? Tag.size() : space;
    AttrStart = space == std::string::npos ? Tag.size() : space + 1;
}

// Skips a comment up to "-->", where the '>' must follow exactly two dashes
// counted since the last other byte or since the last such pair.
void TtbxXMLReader::ScanComment() {
    int dashes = 0;
    while (FillBuffer()) {
        const char c = Data[BufferPos];
        ++BufferPos;
        ++Offset;
        if (dashes == 2) {
            if (c == '>')
                return;
            dashes = 0;
        } else {
            dashes = c == '-' ? dashes + 1 : 0;
        }
    }
}

// What the tag just scanned is; drops the '/' that marks an empty element.
TtbxXMLReader::TagKind TtbxXMLReader::ClassifyTag() {
    if (NameEnd == 0 || Tag[0] == '/')
        return TagKind::End;
    if (Tag[NameEnd - 1] == '/') {
        --NameEnd;
        return TagKind::Empty;
    }
    if (AttrStart < Tag.size() && Tag.back() == '/') {
        Tag.remove_suffix(1);
        return TagKind::Empty;
    }
    return TagKind::Start;
}

void TtbxXMLReader::TakeTag(TtbxXMLItem& item) const {
    item.Name.assign(Tag.substr(0, NameEnd));
    item.AttrText.assign(Tag.substr(AttrStart));
}

// Whether the end tag just scanned may close the element: one naming another
// element may not; an empty one, or the end of the data, closes any.
bool TtbxXMLReader::ClosesElement(const TtbxXMLItem& item) const {
    if (NameEnd == 0)
        return true;
    const std::string_view endName(Tag.data(), NameEnd);
    return endName[0] == '/' && SameTextAscii(endName.substr(1), item.Name);
}

// An element's end has been read: an end tag naming another element is an
// error; the deferred-load marker is taken out and, unless everything is to
// be loaded, the element drops its children and remembers where it started.
void TtbxXMLReader::CloseElement(TtbxXMLItem& item, std::int64_t start) const {
    if (!ClosesElement(item))
        throw TtbxInvalidXMLException();
    const std::size_t marker = FindDeferMarker(item.AttrText);
    if (marker == std::string::npos)
        return;
    item.AttrText.erase(marker, DeferMarker.size());
    // A position the element cannot hold keeps the element in memory.
    if (LoadAll || start >= SourcePosLimit)
        return;
    item.Clear();
    item.SetSourcePos(start);
    item.Deferred = true;
    item.Loaded = false;
}

// Reads with a stack of open elements instead of recursion. Completed
// elements wait on a second stack until their parent closes, which then takes
// them all at once; so after an error the elements read in full below the
// root stay attached to it, and the others are freed.
void TtbxXMLReader::ReadRootItem(TtbxXMLItem* item, bool loadAll) {
    LoadAll = loadAll;
    std::int64_t start = Offset;
    ScanTag();
    const TagKind rootKind = ClassifyTag();
    TakeTag(*item);
    if (rootKind != TagKind::Start)
        return;
    // Every item on these stacks but the root belongs to them until adopted.
    std::vector<OpenElement> open{{item, start, 0}};
    std::vector<TtbxXMLItem*> completed;
    const auto adoptChildren = [&](const OpenElement& parent) {
        parent.Item->AdoptChildren(completed.data() + parent.FirstChild,
                                   completed.data() + completed.size());
        completed.resize(parent.FirstChild);
    };
    try {
        while (!open.empty()) {
            start = Offset;
            ScanTag();
            const TagKind kind = ClassifyTag();
            if (kind == TagKind::End) {
                const OpenElement closed = open.back();
                adoptChildren(closed);
                CloseElement(*closed.Item, closed.Start);
                if (open.size() > 1)
                    completed.push_back(closed.Item);
                open.pop_back();
                continue;
            }
            std::unique_ptr<TtbxXMLItem> child(item->NewChildItem());
            TakeTag(*child);
            if (kind == TagKind::Empty)
                completed.push_back(child.get());
            else
                open.push_back({child.get(), start, completed.size()});
            child.release();
        }
    } catch (...) {
        // The root keeps the elements completed right below it.
        const std::size_t rootChildren = open.size() > 1 ? open[1].FirstChild : completed.size();
        for (std::size_t i = rootChildren; i < completed.size(); ++i)
            delete completed[i];
        for (std::size_t i = 1; i < open.size(); ++i)
            delete open[i].Item;
        completed.resize(rootChildren);
        try {
            adoptChildren(open[0]);
        } catch (...) {
            for (TtbxXMLItem* orphan : completed)
                delete orphan;
        }
        throw;
    }
}

// Whether the tag just scanned, of that kind, reads as the item stands, as an
// element made by reading (loaded, not deferred, no value, no position). Only
// an element that starts and ends apart loses its marker, and only such an
// element can have children.
bool TtbxXMLReader::MatchesTag(const TtbxXMLItem& item, TagKind kind) const {
    const std::string_view attrText = Tag.substr(AttrStart);
    return (kind == TagKind::Start || (kind == TagKind::Empty && item.Count() == 0)) &&
           Tag.substr(0, NameEnd) == item.Name && attrText == item.AttrText &&
           (kind == TagKind::Empty || FindDeferMarker(attrText) == std::string_view::npos) &&
           item.Value.empty() && item.Loaded && !item.Deferred && item.SourcePos() == 0;
}

bool TtbxXMLReader::ReadsAs(const TtbxXMLItem& item) {
    try {
        return MatchesSubtree(item);
    } catch (const TtbxInvalidXMLException&) {
        return false;
    }
}

// Passes over the next tag when the bytes at hand hold it just as the
// element's empty tag is written and it reads back as the element
// (IsWrittenAsPlainEmptyTag); otherwise consumes nothing. What a scan and a
// match would tell of those bytes, told by one comparison.
bool TtbxXMLReader::SkipsTagWrittenAs(const TtbxXMLItem& item) {
    if (!FillBuffer())
        return false;
    const std::string_view bytes(Data + BufferPos, BufferEnd - BufferPos);
    const std::size_t opener = FindTagOpener(bytes);
    if (opener == std::string_view::npos)
        return false;
    const std::string_view name = item.Name;
    const std::string_view attrText = item.AttrText;
    const std::string_view tag = bytes.substr(opener + 1);
    const std::size_t attrStart = name.size() + 1;
    const std::size_t tagSize = attrStart + attrText.size() + 2;
    if (tag.size() < tagSize || !StartsWithPlainName(tag, name) || tag[name.size()] != ' ' ||
        !StartsWithLacking(tag.substr(attrStart), attrText, '<', '>') || tag[tagSize - 2] != '/' ||
        tag[tagSize - 1] != '>' || !IsWrittenAsPlainEmptyTag(item))
        return false;
    const std::size_t used = opener + 1 + tagSize;
    BufferPos += static_cast<std::uint32_t>(used);
    Offset += static_cast<std::int64_t>(used);
    return true;
}

// The scan of ReadRootItem with a stack of the elements open and the number of
// their children matched so far.
bool TtbxXMLReader::MatchesSubtree(const TtbxXMLItem& item) {
    ScanTag();
    const TagKind rootKind = ClassifyTag();
    if (!MatchesTag(item, rootKind))
        return false;
    std::vector<std::pair<const TtbxXMLItem*, int>> open;
    if (rootKind == TagKind::Start)
        open.emplace_back(&item, 0);
    while (!open.empty()) {
        if (auto& [element, matched] = open.back();
            matched < element->Count() &&
            SkipsTagWrittenAs(*(*element->Children)[static_cast<std::size_t>(matched)])) {
            ++matched;
            continue;
        }
        ScanTag();
        const TagKind kind = ClassifyTag();
        auto& [element, matched] = open.back();
        if (kind == TagKind::End) {
            if (matched < element->Count() || !ClosesElement(*element))
                return false;
            open.pop_back();
            continue;
        }
        if (matched == element->Count())
            return false;
        const TtbxXMLItem* const child = element->Items(matched++);
        if (!MatchesTag(*child, kind))
            return false;
        if (kind == TagKind::Start)
            open.emplace_back(child, 0);
    }
    return true;
}
