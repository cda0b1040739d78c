#include "resconv/converter.h"

#include "resconv/codepage.h"
#include "resconv/utf8.h"
#include "util/errors.h"
#include "util/fs.h"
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

// The text in UTF-8, valid until the next call.
std::string_view TResourceConverter::TextToUtf8(std::string_view text, int codePage,
                                                const std::string& sourcePath) {
    if (!ToUtf16(text, codePage, Units)) {
        throw EConvertError("Cannot convert " + DisplayPath(sourcePath) + " from code page " +
                            std::to_string(codePage));
    }
    // Grown only, never cleared: bytes past the text's end do not matter.
    if (Utf8.size() < Units.size() * 3) {
        Utf8.resize(Units.size() * 3);
    }
    return {Utf8.data(), EncodeUtf8(Units, Utf8.data())};
}

// One StrRes element per line name=text with both parts non-empty.
void TResourceConverter::AddLines(TtbxXMLItem& root, std::string_view content, bool utf8,
                                  int codePage, const std::string& sourcePath) {
    for (const std::string_view line : SplitLineViews(content)) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size()) {
            continue;
        }
        const std::string_view source = line.substr(equals + 1);
        const std::string_view text = utf8 ? source : TextToUtf8(source, codePage, sourcePath);
        TtbxXMLItem* item = root.Add();
        item->Name = "StrRes";
        // Room for both attributes unless escaping lengthens them: one allocation.
        item->AttrText.reserve(equals + text.size() + AttributesFrame.size());
        item->SetAttr("Name", line.substr(0, equals));
        item->SetAttr("Text", text);
    }
}

bool TResourceConverter::WalkedBefore(const std::string& folder) const {
    const auto identity = ReadFolderIdentity(folder);
    return identity && Visited.contains(*identity);
}

void TResourceConverter::ConvertFolder(const std::string& folder, const std::string& key) {
    if (const auto identity = ReadFolderIdentity(folder)) {
        Visited.insert(*identity);
    }
    for (const FolderEntry& entry : ListFolder(folder, "*.*")) {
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
    const std::string bytes = ReadFileBytes(path);
    const bool utf8 = bytes.starts_with(Utf8ByteOrderMark);
    const std::string_view content =
        utf8 ? std::string_view(bytes).substr(Utf8ByteOrderMark.size()) : std::string_view(bytes);

    TtbxXMLDocument document;
    document.Root()->Name = "Resources";
    document.AutoIndent = true;

    const std::string xmlPath = XmlPathOf(path);
    if (FileExists(xmlPath) && !RemoveFile(xmlPath)) {
        throw EFileError("Cannot delete file " + DisplayPath(xmlPath));
    }
    const int codePage = CodePages.CodePageOf(key);
    document.Root()->SetAttr("CodePage", std::to_string(codePage));
    try {
        AddLines(*document.Root(), content, utf8, codePage, path);
    } catch (const std::exception& error) {
        Out << error.what() << '\n';
    }
    Out << NamePartAtAnyDelimiter(path) << " -> " << DisplayPath(xmlPath) << '\n';
    document.SaveToFile(NativePath(xmlPath));
}
