#pragma once

#include "resconv/codepagetable.h"
#include "util/fs.h"
#include "xml/xml_item.h"

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Converts the language resource sources (".tbc") of a folder tree into XML
// resource files beside them, printing progress lines to one stream and the
// errors it passes over to both.
class TResourceConverter {
  public:
    // The table file's name as messages show it.
    TResourceConverter(const TCodePageTable& codePages, std::string tableName, std::ostream& out,
                       std::ostream& errors)
        : CodePages(codePages), TableName(std::move(tableName)), Out(out), Errors(errors) {}

    // Converts the sources in the folder and the folders below it; the key
    // names the language of the folder's own sources, each subfolder's name
    // the language of its sources. A folder whose language no table line
    // names is reported and its sources are passed over: converted in another
    // code page, their texts would come out wrong. A subfolder walked before
    // (reached again through a link) is passed over, so a link loop ends
    // there. A folder that cannot be listed is reported and passed over.
    void ConvertFolder(const std::string& folder, const std::string& key);

    // Warns of each table line that no folder of sources took, naming the
    // line and the folder walked (or the earlier line that names the same
    // language). A warning is no error of the run.
    void ReportLinesNotTaken(const std::string& folder);

    // Whether a source or a folder had an error that was reported and passed over.
    bool HadErrors() const { return ErrorsReported; }

  private:
    // Writes the XML file of one source, replacing an old one only with a
    // complete new one: a line that cannot be converted is reported and
    // leaves the old file as it was. Raises EFileError when the source is not
    // a regular file or cannot be read, or when the XML file cannot be
    // written; EConvertError for a code page number that is not an integer.
    void ConvertFile(const std::string& path, const TCodePageLine& language);
    // The table line of a folder's sources, taken; nullptr, reported, when none names the key.
    const TCodePageLine* TakeLine(const std::string& folder, const std::string& key);
    bool WalkedBefore(const std::string& folder) const;
    std::vector<FolderEntry> ListFolderOrReport(const std::string& folder);
    void ReportError(const std::string& message);
    void ReportWarning(const std::string& message);
    void AddLines(TtbxXMLItem& root, std::string_view content, bool utf8, int codePage,
                  const std::string& sourcePath);

    const TCodePageTable& CodePages;
    const std::string TableName;
    std::set<const TCodePageLine*> LinesTaken;
    std::ostream& Out;
    std::ostream& Errors;
    bool ErrorsReported = false;
    std::set<FolderIdentity> Visited;
    // Each line's name and text are decoded into these, kept from line to line
    // and file to file.
    std::string NameUtf8;
    std::string TextUtf8;
};
