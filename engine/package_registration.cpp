#include "engine/package_registration.h"

#include "engine/run_log.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

#include <vector>

namespace {

// The file-name part as the IDE compares it.
std::string PackageName(const std::string& path) {
    return LowerCaseAscii(NamePart(path));
}

std::vector<TRegistryValue> ListedEntries(TRegistry& registry, const std::string& key) {
    std::vector<TRegistryValue> entries;
    if (!registry.OpenKey(key, false))
        return entries;
    for (TRegistryValue& value : registry.ReadStringValues())
        if (!value.Data.empty())
            entries.push_back(std::move(value));
    return entries;
}

} // namespace

std::string RegisterPackage(const std::string& workDir, const std::string& knownPackagesKey,
                            const std::string& packagePath, const std::string& description) {
    const std::string name = PackageName(packagePath);
    std::string logText =
        "\r\nAKnowPack: " + knownPackagesKey + " - " + name + " (" + description + ")\r\n";

    TRegistry registry(TRootKey::CurrentUser);
    for (const TRegistryValue& entry : ListedEntries(registry, knownPackagesKey)) {
        if (PackageName(entry.Name) != name)
            continue;
        logText += " deleted " + DisplayPath(entry.Name) + "\r\n";
        registry.DeleteValue(entry.Name); // an entry that stays is only stale, not harmful
    }

    if (!registry.OpenKey(knownPackagesKey, true))
        throw ERegistryError(std::string("Cannot create the registry key ") +
                             RootKeyName(TRootKey::CurrentUser) + "\\" + knownPackagesKey);
    registry.WriteString(packagePath, description);
    logText += " installed " + DisplayPath(packagePath) + "\r\n";

    WriteLog(workDir, logText);
    return "Installed package " + DisplayPath(packagePath) + " (" + description + ")";
}
