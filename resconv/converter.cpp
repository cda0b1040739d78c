#include "resconv/converter.h"

#include "resconv/codepage.h"
#include "resconv/utf8.h"
#include "resconv/xml_text_check.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/path.h"
#include "util/text.h"
#include "xml/tbxXML.h"

#include <exception>
#include <string_view>

namespace {

constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view SourceExtension = ".tbc";

// What an element's attribute text holds besides the name and the text.
constexpr std::string_view AttributesFrame = R"(Name="" Text="")";

std::string XmlPathOf(const std::string& sourcePath) {
    return sourcePath.substr(0, sourcePath.size() - SourceExtension.size()) + ".xml";
}

} // namespace

// The text as the XML file holds it: UTF-8, converted from the code page
// unless the source is UTF-8 already. Valid until the buffer is used again.
// Raises EConvertError for a code page the system cannot convert from, for a
// character that XML cannot hold and for a UTF-8 source's bytes that are not
// UTF-8 or encode a surrogate or a noncharacter.
std::string_view TResourceConverter::ToXmlText(std::string_view text, bool utf8, int codePage,
                                               const std::string& sourcePath,
                                               std::size_t lineNumber, std::string& buffer) {
    if (!utf8) {
        if (!ToUtf16(text, codePage, Units))
            throw EConvertError("Cannot convert " + DisplayPath(sourcePath) + " from code page " +
                                std::to_string(codePage));
        // Grown only, never cleared: bytes past the text's end do not matter.
        if (buffer.size() < Units.size() * 3)
            buffer.resize(Units.size() * 3);
        text = {buffer.data(), EncodeUtf8(Units, buffer.data())};
    }
    if (const auto fault = FindXmlTextFault(text, utf8))
        throw EConvertError("Cannot convert " + DisplayPath(sourcePath) + ", line " +
                            std::to_string(lineNumber) + ": " + DescribeXmlTextFault(text, *fault));
    return text;
}

// One StrRes element per line name=text with both parts non-empty.
void TResourceConverter::AddLines(TtbxXMLItem& root, std::string_view content, bool utf8,
                                  int codePage, const std::string& sourcePath) {
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitLineViews(content)) {
        ++lineNumber;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size())
            continue;
        const std::string_view name =
            ToXmlText(line.substr(0, equals), utf8, codePage, sourcePath, lineNumber, NameUtf8);
        const std::string_view text =
            ToXmlText(line.substr(equals + 1), utf8, codePage, sourcePath, lineNumber, TextUtf8);
        TtbxXMLItem* item = root.Add();
        item->Name = "StrRes";
        // Room for both attributes unless escaping lengthens them: one allocation.
        item->AttrText.reserve(name.size() + text.size() + AttributesFrame.size());
        item->SetAttr("Name", name);
        item->SetAttr("Text", text);
    }
}

void TResourceConverter::ReportError(const std::string& message) {
    Out << message << '\n';
    Errors << message << '\n';
    ErrorsReported = true;
}

bool TResourceConverter::WalkedBefore(const std::string& folder) const {
    const auto identity = ReadFolderIdentity(folder);
    return identity && Visited.contains(*identity);
}

std::vector<FolderEntry> TResourceConverter::ListFolderOrReport(const std::string& folder) {
    try {
        CheckFolderListable(folder);
    } catch (const EFileError& error) {
        ReportError(error.what());
        return {};
    }
    return ListFolder(folder, "*.*");
}

void TResourceConverter::ConvertFolder(const std::string& folder, const std::string& key) {
    if (const auto identity = ReadFolderIdentity(folder))
        Visited.insert(*identity);
    // Each of its sources' XML files is written through a new file beside it.
    const TFolderKeptOpen keptOpen(folder);
    for (const FolderEntry& entry : ListFolderOrReport(folder)) {
        const std::string path = JoinPath(folder, entry.Name);
        if (EndsWithTextAscii(entry.Name, SourceExtension)) {
            ConvertFile(path, key);
        } else if (entry.IsFolder && !WalkedBefore(path)) {
            Out << entry.Name << ":\n";
            ConvertFolder(path, entry.Name);
        }
    }
    Out << '\n';
}

void TResourceConverter::ConvertFile(const std::string& path, const std::string& key) {
    const std::string bytes = ReadRegularFileBytes(path);
    const bool utf8 = bytes.starts_with(Utf8ByteOrderMark);
    const std::string_view content =
        utf8 ? std::string_view(bytes).substr(Utf8ByteOrderMark.size()) : std::string_view(bytes);

    TtbxXMLDocument document;
    document.Root()->Name = "Resources";
    document.AutoIndent = true;

    const std::string xmlPath = XmlPathOf(path);
    const int codePage = CodePages.CodePageOf(key);
    document.Root()->SetAttr("CodePage", std::to_string(codePage));
    try {
        AddLines(*document.Root(), content, utf8, codePage, path);
    } catch (const std::exception& error) {
        // A document cut short is not written: the old XML file stays.
        ReportError(error.what());
        return;
    }
    Out << NamePartAtAnyDelimiter(path) << " -> " << DisplayPath(xmlPath) << '\n';
    document.SaveToFile(xmlPath);
}
