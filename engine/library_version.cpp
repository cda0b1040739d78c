/*
 * Reads a short version text from the start of a file, with a fixed text in its place when the
 * file cannot be read or is empty.
 */
#include "engine/library_version.h"

#include "util/errors.h"
#include "util/fs.h"

#include <algorithm>

namespace {

constexpr std::size_t VersionTextLength = 20;

} // namespace

std::string ReadLibraryVersion(const std::string& path) {
    std::string content;
    try {
        content = ReadFileBytes(path);
    } catch (const EFileError&) {
        return MissingLibraryVersion; // the version line is informative only
    }
    if (content.empty())
        return MissingLibraryVersion;
    // Without a line break the search gives npos, and the limit of 20 applies. Apostrophes count
    // towards it, as they are removed after the cut.
    std::string version =
        content.substr(0, std::min(content.find_first_of("\r\n"), VersionTextLength));
    std::erase(version, '\'');
    return version;
}
