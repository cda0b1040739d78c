#include "engine/ide_changes.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/opened_folder.h"
#include "util/path.h"
#include "util/registry.h"

namespace {

// The key's levels that are missing, outermost first.
std::vector<std::string> MissingKeys(TRootKey root, const std::string& key) {
    std::vector<std::string> missing;
    TRegistry registry(root);
    for (std::string path = key; !path.empty() && !registry.OpenKey(path, false);) {
        missing.insert(missing.begin(), path);
        const std::size_t delimiter = path.rfind('\\');
        path.resize(delimiter == std::string::npos ? 0 : delimiter);
    }
    return missing;
}

} // namespace

TIdeChanges::TIdeChanges(const std::string& workDir) : Journal(workDir) {}

void TIdeChanges::CopyFile(const std::string& source, const std::string& target) {
    // Into the folder as opened and checked, never through a link swapped in since.
    const TOpenedFolder& folder = Journal.FolderOf(FolderPart(target));
    const std::string name = NamePartAtAnyDelimiter(target);
    // A read-only package is the user's to keep: refused, as a write to it is.
    if (folder.Look(name).ReadOnly)
        throw ReadOnlyError(target);
    // Written before anything changes: a full disk or a kill meanwhile leaves
    // the old file in place and at most a temporary file that goes later.
    const std::string bytes = ReadFileBytes(source);
    TOpenedFolder::TStaged staged(folder, name, bytes);
    const std::optional<std::string> backup =
        Journal.RecordFile(target, WrittenFile(bytes, staged.State()));
    if (backup)
        folder.Rename(name, *backup, TRenameMode::NoReplace);
    try {
        staged.PutInPlace();
    } catch (const Exception&) {
        if (backup) // the old file goes back, as a failed write leaves it
            folder.Rename(*backup, name, TRenameMode::Replace);
        throw;
    }
}

void TIdeChanges::WriteString(const std::string& key, const std::string& name,
                              const std::string& data) {
    Journal.RecordCreatedKeys(TRootKey::CurrentUser, MissingKeys(TRootKey::CurrentUser, key));
    TWritten written;
    written.Type = TRegistryDataType::String;
    written.Data = data;
    Journal.RecordValue(TRootKey::CurrentUser, key, name, written);
    TRegistry registry(TRootKey::CurrentUser);
    if (!registry.OpenKey(key, true))
        throw ERegistryError(std::string("Cannot create the registry key ") +
                             RootKeyName(TRootKey::CurrentUser) + "\\" + key);
    registry.WriteString(name, data);
}

bool TIdeChanges::DeleteValue(const std::string& key, const std::string& name) {
    Journal.RecordValue(TRootKey::CurrentUser, key, name, TWritten{});
    TRegistry registry(TRootKey::CurrentUser);
    return registry.OpenKey(key, false) && registry.DeleteValue(name);
}
