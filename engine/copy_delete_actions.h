#pragma once

#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

// The copy and delete actions of the script. Folders in "from" and "to" are
// relative to the request's WorkDir; "kind" ("all", "selected", "allexcept")
// and the "yes" of "delbackup" and "delhppobj" are read in any letter case.
// Neither action descends into sub-folders, creates folders, or touches hidden
// and system files; a missing folder copies or deletes nothing.

// Copies the chosen files of "from" into "to", replacing same-named files
// there; the two flags keep backup, header and object files out of the copy.
// Logs the copy first. A file that cannot be read or replaced raises EFileError.
void CopyAction(const TtbxXMLItem& action, const RecompileRequest& request);

// Deletes the chosen files of "from", then the backup, header and object files
// that the two flags ask for. Files that cannot be deleted are passed over.
void DeleteAction(const TtbxXMLItem& action, const RecompileRequest& request);
