#pragma once

#include "resconv/codepagetable.h"
#include "resconv/fsys.h"

#include <ostream>
#include <set>
#include <string>

// Converts the language resource sources (".tbc") of a folder tree into XML
// resource files beside them, printing progress lines to the given stream.
class TResourceConverter {
  public:
    TResourceConverter(const TCodePageTable& codePages, std::ostream& out)
        : CodePages_(codePages), Out_(out) {}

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

    const TCodePageTable& CodePages_;
    std::ostream& Out_;
    std::set<TFolderIdentity> Visited_;
};
