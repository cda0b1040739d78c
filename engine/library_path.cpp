/*
 * Adds a folder to the library path of the current user and tells the outcome in one line.
 * AddToLibraryPath opens or creates the key, has UpdatedSearchPath do the work, then logs and
 * returns its line. The value's type is checked before its text is read, and a write follows only
 * when no entry equals the folder once both are brought to a comparable form.
 */
#include "engine/library_path.h"

#include "engine/run_log.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/registry.h"
#include "util/text.h"

#include <string_view>

namespace {

const char* const SearchPath = "Search Path";

// An entry as the IDE reads it, to tell whether two name the same folder.
std::string ComparableEntry(std::string_view entry) {
    std::string text;
    for (const char c : entry)
        if (c != '"')
            text += c;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.ends_with('\\'))
        text.pop_back();
    return LowerCaseAscii(text);
}

bool ListsFolder(std::string_view searchPath, const std::string& folder) {
    const std::string wanted = ComparableEntry(folder);
    // The bound includes size() so that the piece after a last semicolon, or an empty list, is
    // still looked at once. For "a;b" the starts are 0 and 2, and 4 ends the loop.
    for (std::size_t start = 0; start <= searchPath.size();) {
        const std::size_t end = std::min(searchPath.find(';', start), searchPath.size());
        if (ComparableEntry(searchPath.substr(start, end - start)) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

// No empty entry comes in: a list that is empty or ends in a semicolon needs none.
std::string WithFolderAdded(const std::string& searchPath, const std::string& folder) {
    if (searchPath.empty() || searchPath.ends_with(';'))
        return searchPath + folder;
    return searchPath + ";" + folder;
}

std::string UpdatedSearchPath(TRegistry& registry, const std::string& keyName,
                              const std::string& folder) {
    const TRegistryDataType type = registry.GetDataType(SearchPath);
    // A missing value passes, as the write below creates it.
    if (type != TRegistryDataType::Missing && type != TRegistryDataType::String)
        return "Library path: not changed, the value \"" + std::string(SearchPath) + "\" of " +
               keyName + " is not a plain string";
    const std::string current = registry.ReadString(SearchPath);
    if (ListsFolder(current, folder))
        return "Library path: already holds " + DisplayPath(folder);
    // The folder goes in as the caller spelled it; the comparable form serves only the search.
    registry.WriteString(SearchPath, WithFolderAdded(current, folder));
    return "Library path: added " + DisplayPath(folder);
}

} // namespace

std::string AddToLibraryPath(const std::string& workDir, const std::string& libraryKey,
                             const std::string& folder) {
    const std::string keyName = std::string(RootKeyName(TRootKey::CurrentUser)) + "\\" + libraryKey;
    TRegistry registry(TRootKey::CurrentUser);
    if (!registry.OpenKey(libraryKey, true))
        throw ERegistryError("Cannot create the registry key " + keyName);
    const std::string line = UpdatedSearchPath(registry, keyName, folder);
    WriteLog(workDir, line);
    return line;
}
