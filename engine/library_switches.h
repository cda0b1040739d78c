#pragma once

#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

#include <string>

// How a run's choices go into text: the conditional symbols of the include
// files, the library's version file and the macros of the action script.

// Comments the conditional-symbol lines of an include file out ("//" in
// front) or back in to match the run's choices, and writes the file back with
// CR LF after every line. A missing file is skipped; one that cannot be read
// or written raises EFileError. Running it twice changes nothing the second time.
void SwitchDefines(const std::string& path, const RecompileRequest& request);

// The text a run logs when it finds no version file.
inline constexpr const char* MissingLibraryVersion = "pvxVersion.inc not exists";

// The library version from the first line of "pvxVersion.inc": at most its
// first 20 characters, apostrophes removed. A file that cannot be read, or an
// empty one, gives MissingLibraryVersion.
std::string ReadLibraryVersion(const std::string& path);

// Replaces the macros %LANG%, %VER%, %IVER%, %PVER% and %TEE% (letter case
// counting) in the attribute text of the element and of all its descendants
// with the request's values, escaped for an attribute value so that GetAttr
// reads back exactly the value. A macro name inside a value is not expanded
// again, so the expansion always ends.
void ExpandMacros(TtbxXMLItem& element, const RecompileRequest& request);
