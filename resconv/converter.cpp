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
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view SourceExtension = ".tbc";

// What an element's attribute text holds besides the name and the text.
constexpr std::string_view AttributesFrame = R"(Name="" Text="")";

std::string XmlPathOf(const std::string& sourcePath) {
    return sourcePath.substr(0, sourcePath.size() - SourceExtension.size()) + ".xml";
}

// Raises EConvertError naming the line for the first fault of the text: a
// character that XML cannot hold; in a UTF-8 source also bytes that are not
// UTF-8 or encode a surrogate or a noncharacter.
void CheckXmlText(std::string_view text, bool fromUtf8Source, const std::string& sourcePath,
                  std::size_t lineNumber) {
    if (const auto fault = FindXmlTextFault(text, fromUtf8Source))
        throw EConvertError("Cannot convert " + DisplayPath(sourcePath) + ", line " +
                            std::to_string(lineNumber) + ": " + DescribeXmlTextFault(text, *fault));
}

// The part of a line in the code page as the XML file holds it, UTF-8, from
// what ToUtf8 gave for it (valid until its buffer is used again). Raises
// EConvertError for a code page the system cannot convert from and as
// CheckXmlText. The outcome is looked at where ToUtf8 left it: a copy of it
// just written would have to wait for the writes.
const TUtf8Text& Checked(const std::optional<TUtf8Text>& converted, int codePage,
                         const std::string& sourcePath, std::size_t lineNumber) {
    if (!converted)
        throw EConvertError("Cannot convert " + DisplayPath(sourcePath) + " from code page " +
                            std::to_string(codePage));
    if (converted->MayHoldControlsOrEscaped)
        CheckXmlText(converted->Bytes, false, sourcePath, lineNumber);
    return *converted;
}

// A converted text that holds no byte escaping changes goes into the
// attribute as it is, unscanned.
TAttrValue AttrValueOf(const TUtf8Text& converted) {
    return converted.MayHoldControlsOrEscaped ? TAttrValue::ToEscape : TAttrValue::Plain;
}

} // namespace

// One StrRes element per line name=text with both parts non-empty.
void TResourceConverter::AddLines(TtbxXMLItem& root, std::string_view content, bool utf8,
                                  int codePage, const std::string& sourcePath) {
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitLineViews(content)) {
        ++lineNumber;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size())
            continue;
        std::string_view name = line.substr(0, equals);
        std::string_view text = line.substr(equals + 1);
        TAttrValue nameForm = TAttrValue::ToEscape;
        TAttrValue textForm = TAttrValue::ToEscape;
        if (utf8) {
            // A UTF-8 source's name and text are its own bytes: the line is
            // checked at once, which finds the first fault of the two.
            CheckXmlText(line, true, sourcePath, lineNumber);
        } else {
            const std::optional<TUtf8Text> nameUtf8 = ToUtf8(name, codePage, NameUtf8);
            const TUtf8Text& convertedName = Checked(nameUtf8, codePage, sourcePath, lineNumber);
            const std::optional<TUtf8Text> textUtf8 = ToUtf8(text, codePage, TextUtf8);
            const TUtf8Text& convertedText = Checked(textUtf8, codePage, sourcePath, lineNumber);
            name = convertedName.Bytes;
            text = convertedText.Bytes;
            nameForm = AttrValueOf(convertedName);
            textForm = AttrValueOf(convertedText);
        }
        TtbxXMLItem* item = root.Add();
        item->Name = "StrRes";
        // Room for both attributes unless escaping lengthens them: one allocation.
        item->AttrText.reserve(name.size() + text.size() + AttributesFrame.size());
        // A fresh element: neither attribute to search for.
        item->AppendAttr("Name", name, nameForm);
        item->AppendAttr("Text", text, textForm);
    }
}

void TResourceConverter::ReportError(const std::string& message) {
    Out << message << '\n';
    Errors << message << '\n';
    ErrorsReported = true;
}

void TResourceConverter::ReportWarning(const std::string& message) {
    Out << "Warning: " << message << '\n';
    Errors << "Warning: " << message << '\n';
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

const TCodePageLine* TResourceConverter::TakeLine(const std::string& folder,
                                                  const std::string& key) {
    const TCodePageLine* line = CodePages.LineFor(key);
    if (line)
        LinesTaken.insert(line);
    else
        ReportError("No line of \"" + TableName + "\" names the language \"" + key +
                    "\" of the folder " + DisplayPath(folder) +
                    ": its sources are left as they were");
    return line;
}

void TResourceConverter::ConvertFolder(const std::string& folder, const std::string& key) {
    if (const auto identity = ReadFolderIdentity(folder))
        Visited.insert(*identity);
    // Each of its sources' XML files is written through a new file beside it.
    const TFolderKeptOpen keptOpen(folder);
    bool lineLookedFor = false;
    const TCodePageLine* language = nullptr;
    for (const FolderEntry& entry : ListFolderOrReport(folder)) {
        const std::string path = JoinPath(folder, entry.Name);
        if (EndsWithTextAscii(entry.Name, SourceExtension)) {
            if (!std::exchange(lineLookedFor, true))
                language = TakeLine(folder, key);
            if (language)
                ConvertFile(path, *language);
        } else if (entry.IsFolder && !WalkedBefore(path)) {
            Out << entry.Name << ":\n";
            ConvertFolder(path, entry.Name);
        }
    }
    Out << '\n';
}

void TResourceConverter::ReportLinesNotTaken(const std::string& folder) {
    for (const TCodePageLine& line : CodePages.Lines()) {
        if (LinesTaken.contains(&line))
            continue;
        const std::string named = "line " + std::to_string(line.LineNumber) + " of \"" + TableName +
                                  "\", \"" + line.Text + "\", ";
        if (const TCodePageLine* earlier = CodePages.EarlierLineOfItsName(line))
            ReportWarning(named + "is passed over: line " + std::to_string(earlier->LineNumber) +
                          " names the same language");
        else
            ReportWarning(named + "names no folder of sources below " + DisplayPath(folder));
    }
}

void TResourceConverter::ConvertFile(const std::string& path, const TCodePageLine& language) {
    const std::string bytes = ReadRegularFileBytes(path);
    const bool utf8 = bytes.starts_with(Utf8ByteOrderMark);
    const std::string_view content =
        utf8 ? std::string_view(bytes).substr(Utf8ByteOrderMark.size()) : std::string_view(bytes);

    TtbxXMLDocument document;
    document.Root()->Name = "Resources";
    document.AutoIndent = true;

    const std::string xmlPath = XmlPathOf(path);
    const int codePage = CodePageOf(language);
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
