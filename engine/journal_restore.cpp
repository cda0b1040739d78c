#include "engine/journal_restore.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

namespace {

std::string CountText(const TRestoredCount& count) {
    std::string text = "(";
    text += Counted(count.Files, "file", "files");
    text += ", ";
    text += Counted(count.RegistryValues, "registry value", "registry values");
    return text + ")";
}

// The old file is back under its name, from its backup or because the run
// never moved it (or a roll-back already moved it back), in its folder as
// opened; a folder that is gone (null) holds neither the file nor a backup.
std::optional<std::string> RestoreFile(const TJournalEntry& entry, const TOpenedFolder* folder) {
    const std::string& path = entry.Path;
    const std::string name = NamePartAtAnyDelimiter(path);
    if (entry.Backup.empty()) {
        if (!folder || !folder->StateOf(name).Exists)
            return std::nullopt;
        if (!folder->Remove(name))
            throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
        return "Removed " + DisplayPath(path) + ", which was not there before";
    }
    if (!folder || !folder->StateOf(entry.Backup).Exists) {
        if (folder && folder->StateOf(name) == entry.State)
            return std::nullopt;
        throw EFileError("Cannot restore \"" + DisplayPath(path) + "\": its backup " +
                         QuotedPath(BackupPath(entry)) + " is missing");
    }
    // Only a file whose bytes the run changed counts as restored.
    const auto isFile = [folder](const std::string& file) {
        return folder->Look(file).Kind == TNameKind::File;
    };
    const bool same = isFile(name) && isFile(entry.Backup) &&
                      folder->ReadBytes(name) == folder->ReadBytes(entry.Backup);
    folder->Rename(entry.Backup, name, TRenameMode::Replace);
    return same ? std::nullopt : std::optional("Restored " + DisplayPath(path));
}

bool HoldsRecordedValue(const TRegistry& registry, const TJournalEntry& entry) {
    if (registry.GetDataType(entry.Name) != entry.Type)
        return false;
    if (entry.Type == TRegistryDataType::Dword)
        return std::to_string(registry.ReadDword(entry.Name)) == entry.Data;
    return registry.ReadString(entry.Name) == entry.Data;
}

std::optional<std::string> RestoreValue(const TJournalEntry& entry) {
    TRegistry registry(entry.Root);
    const bool keyExists = registry.OpenKey(entry.Path, false);
    if (entry.Type == TRegistryDataType::Missing) {
        if (!keyExists || !registry.ValueExists(entry.Name))
            return std::nullopt;
        if (!registry.DeleteValue(entry.Name))
            throw ERegistryError("Cannot delete " + ValueDisplayName(entry));
        return "Deleted " + ValueDisplayName(entry) + ", which was not there before";
    }
    // The value and its place in one write of the native store.
    TRegistryBatch batch(entry.Root);
    bool restored = !keyExists || !HoldsRecordedValue(registry, entry);
    if (restored) {
        if (!registry.OpenKey(entry.Path, true))
            throw ERegistryError("Cannot restore " + ValueDisplayName(entry));
        if (entry.Type == TRegistryDataType::Dword)
            registry.WriteDword(entry.Name, static_cast<std::uint32_t>(std::stoul(entry.Data)));
        else
            registry.WriteString(entry.Name, entry.Data);
    }
    // A value that the run deleted comes back last in its key, not where it was.
    if (entry.Place && registry.MoveValue(entry.Name, *entry.Place))
        restored = true;
    batch.Commit();
    if (!restored)
        return std::nullopt;
    return "Restored " + ValueDisplayName(entry);
}

// A key the run created goes when nothing but the run's values were in it;
// one that holds anything else now is left.
std::optional<std::string> RestoreKey(const TJournalEntry& entry) {
    TRegistry registry(entry.Root);
    if (!registry.OpenKey(entry.Path, false) || !registry.DeleteEmptyKey(entry.Path))
        return std::nullopt;
    return "Deleted " + KeyDisplayName(entry) + ", which was not there before";
}

} // namespace

std::string RestoredAfterRunLine(const TRestoredCount& count) {
    return "Restored the IDE's packages as they were before this run " + CountText(count);
}

std::string RestoredStoppedRunLine(const TRestoredCount& count) {
    return "The previous run was stopped; restored the IDE's packages as they were before it " +
           CountText(count);
}

std::optional<std::string> Restore(const TJournalEntry& entry, const TOpenedFolder* folder) {
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        return RestoreFile(entry, folder);
    case TJournalEntry::TKind::Key:
        return RestoreKey(entry);
    case TJournalEntry::TKind::Value:
        break;
    }
    return RestoreValue(entry);
}
