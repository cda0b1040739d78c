#pragma once

#include "resconv/codepagetable.h"
#include "util/fs.h"
#include "xml/xml_item.h"

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Converts the language resource sources (".tbc") of a folder tree into XML
// resource files beside them, printing progress lines to one stream and the
// errors it passes over to both.
class TResourceConverter {
  public:
    TResourceConverter(const TCodePageTable& codePages, std::ostream& out, std::ostream& errors)
        : CodePages(codePages), Out(out), Errors(errors) {}

    // Converts the sources in the folder and the folders below it; the key
    // names the language of the folder's own sources, each subfolder's name
    // the language of its sources. A subfolder walked before (reached again
    // through a link) is passed over, so a link loop ends there. A folder that
    // cannot be listed is reported and passed over.
    void ConvertFolder(const std::string& folder, const std::string& key);

    // Writes the XML file of one source, replacing an old one only with a
    // complete new one: a line that cannot be converted is reported and
    // leaves the old file as it was. Raises EFileError when the source is not
    // a regular file or cannot be read, or when the XML file cannot be
    // written; EConvertError for a code page number that is not an integer.
    void ConvertFile(const std::string& path, const std::string& key);

    // Whether a source or a folder had an error that was reported and passed over.
    bool HadErrors() const { return ErrorsReported; }

  private:
    bool WalkedBefore(const std::string& folder) const;
    std::vector<FolderEntry> ListFolderOrReport(const std::string& folder);
    void ReportError(const std::string& message);
    void AddLines(TtbxXMLItem& root, std::string_view content, bool utf8, int codePage,
                  const std::string& sourcePath);

    const TCodePageTable& CodePages;
    std::ostream& Out;
    std::ostream& Errors;
    bool ErrorsReported = false;
    std::set<FolderIdentity> Visited;
    // Each line's name and text are decoded into these, kept from line to line
    // and file to file.
    std::string NameUtf8;
    std::string TextUtf8;
};
