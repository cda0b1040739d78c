/*
 * Splits paths as plain text; NamePart and ChangeExtension both build on where FolderPart ends.
 */
#include "engine/path_parts.h"

std::string FolderPart(const std::string& path) {
    const std::size_t delimiter = path.find_last_of("\\:");
    return delimiter == std::string::npos ? std::string() : path.substr(0, delimiter + 1);
}

std::string NamePart(const std::string& path) {
    return path.substr(FolderPart(path).size());
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const std::size_t nameStart = FolderPart(path).size();
    const std::size_t dot = path.rfind('.');
    // In "C:\a.b\c" the dot (4) lies before nameStart (7), so the extension is appended.
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}
