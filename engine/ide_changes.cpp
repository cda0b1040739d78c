#include "engine/ide_changes.h"

#include "util/errors.h"
#include "util/filesets.h"
#include "util/registry.h"

TIdeChanges::TIdeChanges(const std::string& workDir) : Journal(workDir) {}

void TIdeChanges::CopyFile(const std::string& source, const std::string& target) {
    // A new file takes the old one's place: its backup may be a second name of it.
    Journal.RecordFile(target);
    CopyFileWhole(source, target);
}

void TIdeChanges::WriteString(const std::string& key, const std::string& name,
                              const std::string& data) {
    Journal.RecordValue(TRootKey::CurrentUser, key, name);
    TRegistry registry(TRootKey::CurrentUser);
    if (!registry.OpenKey(key, true))
        throw ERegistryError(std::string("Cannot create the registry key ") +
                             RootKeyName(TRootKey::CurrentUser) + "\\" + key);
    registry.WriteString(name, data);
}

bool TIdeChanges::DeleteValue(const std::string& key, const std::string& name) {
    Journal.RecordValue(TRootKey::CurrentUser, key, name);
    TRegistry registry(TRootKey::CurrentUser);
    return registry.OpenKey(key, false) && registry.DeleteValue(name);
}
