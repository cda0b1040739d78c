#pragma once

#include "resconv/codepagetable.h"
#include "util/fs.h"
#include "xml/xml_item.h"

#include <ostream>
#include <set>
#include <string>
#include <string_view>

// Converts the language resource sources (".tbc") of a folder tree into XML
// resource files beside them, printing progress lines to the given stream.
class TResourceConverter {
  public:
    TResourceConverter(const TCodePageTable& codePages, std::ostream& out)
        : CodePages(codePages), Out(out) {}

    // Converts the sources in the folder and the folders below it; the key
    // names the language of the folder's own sources, each subfolder's name
    // the language of its sources. A subfolder walked before (reached again
    // through a link) is passed over, so a link loop ends there.
    void ConvertFolder(const std::string& folder, const std::string& key);

    // Writes the XML file of one source, replacing an old one. Raises
    // EFileError when the source cannot be read or the XML file not written,
    // EConvertError for a code page number that is not an integer.
    void ConvertFile(const std::string& path, const std::string& key);

  private:
    bool WalkedBefore(const std::string& folder) const;
    void AddLines(TtbxXMLItem& root, std::string_view content, bool utf8, int codePage,
                  const std::string& sourcePath);
    std::string_view TextToUtf8(std::string_view text, int codePage, const std::string& sourcePath);

    const TCodePageTable& CodePages;
    std::ostream& Out;
    std::set<FolderIdentity> Visited;
    // Each line's text is decoded into these, kept from line to line and file to file.
    std::u16string Units;
    std::string Utf8;
};
