/*
 * Undoes one journal entry and words the lines that report a roll-back. Restore picks a helper by
 * the entry's kind; the helper changes the item through the store and returns a line for the log,
 * or nothing when there was nothing to undo. A failure to put back a file or value is thrown
 * instead. Since finished items return nothing, a roll-back that was cut short can be run again
 * over the same entries. A created key must come after the values in it, because only an empty key
 * is deleted.
 */
#include "engine/journal_restore.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/text.h"

namespace {

// Deleted keys do not show in this text, only files and registry values.
std::string CountText(const TRestoredCount& count) {
    std::string text = "(";
    text += Counted(count.Files, "file", "files");
    text += ", ";
    text += Counted(count.RegistryValues, "registry value", "registry values");
    return text + ")";
}

// The old file is back under its name, from its backup or because the run
// never moved it (or a roll-back already moved it back).
std::optional<std::string> RestoreFile(const TJournalEntry& entry, TIdeStore& store) {
    const std::string& path = entry.Path;
    if (entry.Backup.empty()) {
        if (!store.NameState(path).Exists)
            return std::nullopt;
        if (!store.RemoveIdeFile(path))
            throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
        return "Removed " + DisplayPath(path) + ", which was not there before";
    }
    if (!store.NameState(BackupPath(entry)).Exists) {
        // Without a backup, only a match with the recorded state proves that the old file itself
        // is in place.
        if (store.NameState(path) == entry.State)
            return std::nullopt;
        throw EFileError("Cannot restore \"" + DisplayPath(path) + "\": its backup " +
                         QuotedPath(BackupPath(entry)) + " is missing");
    }
    // Only a file whose bytes the run changed counts as restored.
    const bool same = store.IdeFileExists(path) && store.IdeFileExists(BackupPath(entry)) &&
                      store.ReadIdeFile(path) == store.ReadIdeFile(BackupPath(entry));
    // Equal bytes are renamed too: this brings back the original file with its identity and leaves
    // no backup behind.
    store.Rename(BackupPath(entry), path, TRenameMode::Replace);
    return same ? std::nullopt : std::optional("Restored " + DisplayPath(path));
}

std::optional<std::string> RestoreValue(const TJournalEntry& entry, TIdeStore& store) {
    if (entry.Type == TRegistryDataType::Missing) {
        if (store.ReadValue(entry.Root, entry.Path, entry.Name).Type == TRegistryDataType::Missing)
            return std::nullopt;
        if (!store.DeleteValue(entry.Root, entry.Path, entry.Name))
            throw ERegistryError("Cannot delete " + ValueDisplayName(entry));
        return "Deleted " + ValueDisplayName(entry) + ", which was not there before";
    }
    switch (
        store.WriteValue(entry.Root, entry.Path, entry.Name, entry.Type, entry.Data, entry.Place)) {
    case TIdeStore::TWriteResult::NoKey:
        throw ERegistryError("Cannot restore " + ValueDisplayName(entry));
    case TIdeStore::TWriteResult::Unchanged:
        return std::nullopt;
    case TIdeStore::TWriteResult::Changed:
        break;
    }
    return "Restored " + ValueDisplayName(entry);
}

// A key the run created goes when nothing but the run's values were in it;
// one that holds anything else now is left.
std::optional<std::string> RestoreKey(const TJournalEntry& entry, TIdeStore& store) {
    // A key that stays is no error, so it does not stop the roll-back.
    if (!store.DeleteEmptyKey(entry.Root, entry.Path))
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

std::optional<std::string> Restore(const TJournalEntry& entry, TIdeStore& store) {
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        return RestoreFile(entry, store);
    case TJournalEntry::TKind::Key:
        return RestoreKey(entry, store);
    case TJournalEntry::TKind::Value:
        break;
    }
    return RestoreValue(entry, store);
}
