#pragma once

#include "engine/action_script.h"

#include <string>

// The copy and delete steps of the script. Their folders are relative to the
// installation folder workDir. Neither step descends into sub-folders,
// creates folders, or touches hidden and system files; a missing folder
// copies or deletes nothing.

// Copies the chosen files of From into To, replacing same-named files there;
// the two flags keep backup, header and object files out of the copy. Logs
// the copy first. A file that cannot be read or replaced raises EFileError.
void CopyAction(const TCopyStep& step, const std::string& workDir);

// Deletes the chosen files of From, then the backup, header and object files
// that the two flags ask for. Files that cannot be deleted are passed over.
void DeleteAction(const TDeleteStep& step, const std::string& workDir);
