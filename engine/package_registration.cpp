#include "engine/package_registration.h"

#include "engine/run_log.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

#include <string_view>
#include <vector>

namespace {

// The file-name part as the IDE compares it.
std::string PackageName(const std::string& path) {
    return LowerCaseAscii(NamePart(path));
}

// The entries of a list; those without a description only when `all`. A
// value that is no string names no package for the IDE, which passes over
// it (another product may keep one there): it is skipped and logged.
std::vector<TRegistryValue> ListedEntries(TRegistry& registry, const std::string& key,
                                          std::string& logText, bool all = false) {
    std::vector<TRegistryValue> entries;
    if (!registry.OpenKey(key, false))
        return entries;
    TStringValues values = registry.ListStringValues();
    for (const TRegistryValue& other : values.Others)
        logText += " skipped the value \"" + other.Name + "\" of " +
                   RootKeyName(TRootKey::CurrentUser) + "\\" + key + ": it holds " + other.Data +
                   " data, not a string\r\n";
    for (TRegistryValue& value : values.Strings)
        if (all || !value.Data.empty())
            entries.push_back(std::move(value));
    return entries;
}

// Removes the IDE's disabled entries for the package file `name`; logs each
// and returns the pane's lines.
std::vector<std::string> ReEnable(TRegistry& registry, const std::string& knownPackagesKey,
                                  const std::string& name, std::string& logText,
                                  TIdeChanges& changes) {
    const std::string key = DisabledPackagesKey(knownPackagesKey);
    std::vector<std::string> lines;
    for (const TRegistryValue& entry : ListedEntries(registry, key, logText, true)) {
        if (PackageName(entry.Name) != name)
            continue;
        changes.DeleteValue(key, entry.Name);
        logText += " re-enabled " + DisplayPath(entry.Name) + " (" + key + ")\r\n";
        lines.push_back("Re-enabled " + DisplayPath(entry.Name) + " (the IDE had disabled it)");
    }
    return lines;
}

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

// A missing key is created by `changes` alone, which records it for a roll-back.
std::string UpdatedSearchPath(TRegistry& registry, const std::string& libraryKey,
                              const std::string& keyName, const std::string& folder,
                              TIdeChanges& changes) {
    const bool keyExists = registry.OpenKey(libraryKey, false);
    const TRegistryDataType type =
        keyExists ? registry.GetDataType(SearchPath) : TRegistryDataType::Missing;
    if (type != TRegistryDataType::Missing && type != TRegistryDataType::String)
        return "Library path: not changed, the value \"" + std::string(SearchPath) + "\" of " +
               keyName + " is not a plain string";
    const std::string current = keyExists ? registry.ReadString(SearchPath) : std::string();
    if (ListsFolder(current, folder))
        return "Library path: already holds " + DisplayPath(folder);
    changes.WriteString(libraryKey, SearchPath, WithFolderAdded(current, folder));
    return "Library path: added " + DisplayPath(folder);
}

} // namespace

std::vector<std::string> RegisterPackage(const std::string& workDir,
                                         const std::string& knownPackagesKey,
                                         const std::string& packagePath,
                                         const std::string& description, TIdeChanges& changes) {
    const std::string name = PackageName(packagePath);
    std::string logText =
        "\r\nAKnowPack: " + knownPackagesKey + " - " + name + " (" + description + ")\r\n";

    TRegistry registry(TRootKey::CurrentUser);
    for (const TRegistryValue& entry : ListedEntries(registry, knownPackagesKey, logText)) {
        if (PackageName(entry.Name) != name)
            continue;
        logText += " deleted " + DisplayPath(entry.Name) + "\r\n";
        // An entry that stays is only stale, not harmful.
        changes.DeleteValue(knownPackagesKey, entry.Name);
    }
    changes.WriteString(knownPackagesKey, packagePath, description);
    logText += " installed " + DisplayPath(packagePath) + "\r\n";
    std::vector<std::string> lines{"Installed package " + DisplayPath(packagePath) + " (" +
                                   description + ")"};
    for (std::string& line : ReEnable(registry, knownPackagesKey, name, logText, changes))
        lines.push_back(std::move(line));

    WriteLog(workDir, logText);
    return lines;
}

std::string DisabledPackagesKey(const std::string& knownPackagesKey) {
    const bool x64 = knownPackagesKey.ends_with(" x64");
    std::string parent = FolderPart(knownPackagesKey);
    return parent + (x64 ? "Disabled Packages x64" : "Disabled Packages");
}

std::string AddToLibraryPath(const std::string& workDir, const std::string& libraryKey,
                             const std::string& folder, TIdeChanges& changes) {
    const std::string keyName = std::string(RootKeyName(TRootKey::CurrentUser)) + "\\" + libraryKey;
    TRegistry registry(TRootKey::CurrentUser);
    const std::string line = UpdatedSearchPath(registry, libraryKey, keyName, folder, changes);
    WriteLog(workDir, line);
    return line;
}
