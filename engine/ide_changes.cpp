#include "engine/ide_changes.h"

#include "util/errors.h"
#include "util/registry.h"

#include <memory>

namespace {

// The key's levels that are missing, outermost first.
std::vector<std::string> MissingKeys(TIdeStore& store, TRootKey root, const std::string& key) {
    std::vector<std::string> missing;
    for (std::string path = key; !path.empty() && !store.KeyExists(root, path);) {
        missing.insert(missing.begin(), path);
        const std::size_t delimiter = path.rfind('\\');
        path.resize(delimiter == std::string::npos ? 0 : delimiter);
    }
    return missing;
}

} // namespace

TIdeChanges::TIdeChanges(const std::string& workDir, TIdeStore& store)
    : Store(store), Journal(workDir, store) {}

TIdeChanges::TIdeChanges(const std::string& workDir)
    : OwnStore(NewRealIdeStore()), Store(*OwnStore), Journal(workDir, Store) {}

void TIdeChanges::CopyFile(const std::string& source, const std::string& target) {
    // A read-only package is the user's to keep: refused, as a write to it is.
    Store.CheckNotReadOnly(target);
    // Written before anything changes: a full disk or a kill meanwhile leaves
    // the old file in place and at most a temporary file that goes later.
    const std::string bytes = Store.ReadFile(source);
    const std::unique_ptr<TIdeStore::TStaged> staged = Store.Stage(target, bytes);
    const std::optional<std::string> backup =
        Journal.RecordFile(target, WrittenFile(bytes, staged->State()));
    if (backup)
        Store.Rename(target, *backup, TRenameMode::NoReplace);
    try {
        staged->PutInPlace();
    } catch (const Exception&) {
        if (backup) // the old file goes back, as a failed write leaves it
            Store.Rename(*backup, target, TRenameMode::Replace);
        throw;
    }
}

void TIdeChanges::WriteString(const std::string& key, const std::string& name,
                              const std::string& data) {
    Journal.RecordCreatedKeys(TRootKey::CurrentUser,
                              MissingKeys(Store, TRootKey::CurrentUser, key));
    TWritten written;
    written.Type = TRegistryDataType::String;
    written.Data = data;
    Journal.RecordValue(TRootKey::CurrentUser, key, name, written);
    if (Store.WriteValue(TRootKey::CurrentUser, key, name, TRegistryDataType::String, data,
                         std::nullopt) == TIdeStore::TWriteResult::NoKey)
        throw ERegistryError(std::string("Cannot create the registry key ") +
                             RootKeyName(TRootKey::CurrentUser) + "\\" + key);
}

bool TIdeChanges::DeleteValue(const std::string& key, const std::string& name) {
    Journal.RecordValue(TRootKey::CurrentUser, key, name, TWritten{});
    return Store.DeleteValue(TRootKey::CurrentUser, key, name);
}
