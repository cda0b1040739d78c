/*
 * Builds the error for a refused level without throwing it. The reason directly follows the quoted
 * level, so a text such as LinkLevel begins with its verb.
 */
#include "util/opened_folder.h"

const char* const LinkLevel =
    "is a link (a symbolic link, junction or mount point), and the IDE's folders are changed "
    "only where no level is one. Replace the link with the folder it points to, or set the IDE's "
    "folder to that folder, then start again";

EFileError LevelRefusal(const std::string& folder, const std::string& level,
                        const std::string& reason) {
    return EFileError("Cannot open folder \"" + DisplayPath(folder) + "\": \"" + level + "\" " +
                      reason);
}
