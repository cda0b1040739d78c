#include "engine/run_journal.h"

#include "engine/run_log.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"

#include <algorithm>
#include <utility>

namespace {

// Backups that earlier versions kept beside the journal.
bool IsOldBackupName(std::string_view name) {
    const std::string prefix = std::string(JournalFileName) + ".";
    const std::string_view digits = name.substr(std::min(name.size(), prefix.size()));
    return name.starts_with(prefix) && !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

// What an entry is about, to tell a second record of it.
std::string ItemOf(const TJournalEntry& entry) {
    if (entry.Kind == TJournalEntry::TKind::File)
        return "file\t" + entry.Path;
    return "registry\t" + std::string(RootKeyName(entry.Root)) + "\\" + entry.Path + "\t" +
           (entry.Kind == TJournalEntry::TKind::Key ? "\t" : entry.Name);
}

const char* const MarkerPrefix = "recompile journal ";
const std::uint64_t LargestMarker = 64 * 1024;

// The file in UserDataFolder that names an installation folder, there from
// before its journal is written until after it is removed: how a run knows
// the journals of the other installations of the library.
std::string MarkerPath(const std::string& workDir) {
    return UserDataFolder() + MarkerPrefix + Hex64(Fnv1a64(ComparedPath(workDir))) + ".txt";
}

// Whether a journal of any installation names the backup. A journal that
// cannot be read may: the backup stays. A planted marker can only keep
// backups.
bool NamedByAJournal(TIdeStore& store, const std::string& backup) {
    const std::string compared = ComparedPath(backup);
    try {
        const std::string folder = UserDataFolder();
        for (const FolderEntry& marker :
             store.ListFolder(folder, std::string(MarkerPrefix) + "*.txt")) {
            if (marker.IsFolder)
                continue;
            // Regular files only, and a marker no longer than a path: a pipe
            // or device planted there must not hold up the run.
            const std::string journal =
                store.ReadRegularFile(folder + marker.Name, LargestMarker) + JournalFileName;
            if (!store.FileExists(journal))
                continue;
            for (const TJournalEntry& entry :
                 ReadableEntries(store.ReadRegularFile(journal, UINT64_MAX)))
                if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
                    ComparedPath(BackupPath(entry)) == compared)
                    return true;
        }
    } catch (const Exception&) {
        return true;
    }
    return false;
}

} // namespace

void RemoveJournal(const std::string& workDir, TIdeStore& store) {
    const std::string path = workDir + JournalFileName;
    if (!store.RemoveOwnFile(path))
        throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
    store.FlushFolder(workDir);
    store.RemoveOwnFile(MarkerPath(workDir));
}

TRunJournal::TRunJournal(std::string workDir, TIdeStore& store)
    : WorkDir(std::move(workDir)), Store(store) {
    if (Store.FileExists(JournalPath()))
        throw Exception(
            "The journal of a stopped run is still there: " + DisplayPath(JournalPath()) +
            "; start the program again to restore the IDE's packages");
}

TRunJournal::TRunJournal(std::string workDir, TIdeStore& store, std::vector<TJournalEntry> entries)
    : WorkDir(std::move(workDir)), Store(store), Entries(std::move(entries)), OnDisk(true) {}

std::string TRunJournal::JournalPath() const {
    return WorkDir + JournalFileName;
}

bool TRunJournal::Knows(const TJournalEntry& entry) const {
    const std::string item = ItemOf(entry);
    return std::ranges::any_of(Entries, [&item](const TJournalEntry& known) {
        return SameTextAscii(ItemOf(known), item);
    });
}

void TRunJournal::SweepLeftBackups(const std::string& folder) {
    if (!SweptFolders.insert(ComparedPath(folder)).second)
        return;
    // Only after a backup is found are the journals read: the run that left
    // it wrote its journal first.
    const TLeftBackups left = Store.RemoveLeftBackups(
        folder, [this](const std::string& backup) { return NamedByAJournal(Store, backup); });
    for (const std::string& path : left.Removed)
        WriteLog(WorkDir, "Removed the backup " + DisplayPath(path) +
                              ", which an earlier run could not remove");
    for (const std::string& path : left.Kept)
        WriteLog(WorkDir, "Cannot remove the backup " + DisplayPath(path) +
                              " that an earlier run left; the next run tries again");
}

std::optional<std::string> TRunJournal::RecordFile(const std::string& path,
                                                   const TWritten& written) {
    TJournalEntry entry = FileRecord(path);
    if (Knows(entry)) {
        AddWritten(entry, written);
        return std::nullopt;
    }
    const std::string folder = FolderPart(path);
    if (Entries.empty())
        RemoveStaleBackups();
    SweepLeftBackups(folder);
    entry.State = Store.NameState(path);
    if (entry.State.Exists)
        entry.Backup = Store.NewBackupName(folder);
    std::optional<std::string> backup;
    if (!entry.Backup.empty())
        backup = BackupPath(entry);
    entry.Written = {written};
    Add({std::move(entry)});
    return backup;
}

void TRunJournal::RecordValue(TRootKey root, const std::string& key, const std::string& name,
                              const TWritten& written) {
    TJournalEntry entry = ValueRecord(root, key, name);
    if (Knows(entry)) {
        AddWritten(entry, written);
        return;
    }
    const TIdeStore::TValue old = Store.ReadValue(root, key, name);
    if (old.Type != TRegistryDataType::String && old.Type != TRegistryDataType::Dword &&
        old.Type != TRegistryDataType::Missing)
        throw ERegistryError("Cannot change " + ValueDisplayName(entry) +
                             ": its type is neither a plain string nor a number, and a "
                             "failed run could not restore it");
    entry.Type = old.Type;
    entry.Data = old.Data;
    entry.Place = old.Place;
    entry.Written = {written};
    Add({std::move(entry)});
}

void TRunJournal::RecordCreatedKeys(TRootKey root, const std::vector<std::string>& keys) {
    std::vector<TJournalEntry> added;
    for (const std::string& key : keys)
        if (TJournalEntry entry = KeyRecord(root, key); !Knows(entry))
            added.push_back(std::move(entry));
    if (!added.empty())
        Add(std::move(added));
}

void TRunJournal::Add(std::vector<TJournalEntry> added) {
    std::vector<TJournalEntry> entries = Entries;
    std::ranges::move(added, std::back_inserter(entries));
    Keep(std::move(entries));
}

// A start after a kill must know each state the run may have left the item in.
void TRunJournal::AddWritten(const TJournalEntry& item, const TWritten& written) {
    std::vector<TJournalEntry> entries = Entries;
    const std::string compared = ItemOf(item);
    const auto known = std::ranges::find_if(entries, [&compared](const TJournalEntry& entry) {
        return SameTextAscii(ItemOf(entry), compared);
    });
    if (!known->Written.empty() && known->Written.back() == written)
        return;
    known->Written.push_back(written);
    Keep(std::move(entries));
}

void TRunJournal::Keep(std::vector<TJournalEntry> entries) {
    try {
        Save(entries);
    } catch (const EFileError& error) {
        // The journal on disk is the last one written whole: it holds every change made.
        throw EFileError("Cannot write the journal " + QuotedPath(JournalPath()) +
                         ", so nothing more was changed: " + error.Message());
    }
    Entries = std::move(entries);
}

void TRunJournal::Save(const std::vector<TJournalEntry>& entries) {
    if (!OnDisk)
        Store.ReplaceOwnFile(MarkerPath(WorkDir), WorkDir);
    Store.ReplaceOwnFile(JournalPath(), JournalText(entries));
    Store.FlushFolder(WorkDir);
    OnDisk = true;
}

// Those that an earlier version's run stopped between its commit and their
// removal left beside the journal.
void TRunJournal::RemoveStaleBackups() const {
    for (const FolderEntry& file : Store.ListFolder(WorkDir, std::string(JournalFileName) + ".*"))
        if (!file.IsFolder && IsOldBackupName(file.Name))
            Store.RemoveOwnFile(WorkDir + file.Name);
}

void TRunJournal::RemoveBackups(const std::vector<TJournalEntry>& entries) const {
    for (const TJournalEntry& entry : entries) {
        if (entry.Backup.empty())
            continue;
        const std::string backup = BackupPath(entry);
        bool removed = false;
        try { // its folder may now be one that cannot be opened
            removed = !Store.NameState(backup).Exists || Store.RemoveIdeFile(backup);
        } catch (const EFileError&) {
        }
        if (!removed)
            WriteLog(WorkDir, "Cannot remove the backup " + DisplayPath(backup) +
                                  "; the next run tries again");
    }
}

void TRunJournal::Commit() {
    if (!OnDisk)
        return;
    RemoveJournal(WorkDir, Store);
    RemoveBackups(Entries);
    Entries.clear();
    OnDisk = false;
}

TRestoredCount TRunJournal::RollBack() {
    TRestoredCount count;
    std::vector<std::string> logLines;
    std::vector<TJournalEntry> left; // newest first, as met
    std::string failures;
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry) {
        try {
            const std::optional<std::string> line = Restore(*entry, Store);
            if (!line)
                continue; // as it was already
            logLines.push_back(*line);
            if (entry->Kind == TJournalEntry::TKind::File)
                ++count.Files;
            else if (entry->Kind == TJournalEntry::TKind::Value)
                ++count.RegistryValues;
        } catch (const Exception& error) {
            failures += (failures.empty() ? "" : "\r\n") + error.Message();
            left.push_back(*entry);
        }
    }
    std::ranges::reverse(left);
    if (left.empty()) {
        Commit();
    } else {
        Save(left);
        Entries = left;
    }
    for (const std::string& line : logLines)
        WriteLog(WorkDir, line);
    if (!failures.empty())
        throw ENotRestored("Cannot restore the IDE's packages as they were before the run:\r\n" +
                           failures + "\r\nThe journal " + DisplayPath(JournalPath()) +
                           " keeps them; the next start tries again.");
    return count;
}
