#pragma once

#include "util/registry.h"

#include <optional>
#include <string>
#include <vector>

// A run changes the IDE's state (the packages in its BPL, DCP and system
// folders, the values of its registry keys) as one transaction: before each
// change the journal "recompile.journal" in the installation folder records
// what was there, and is on disk before the change is made. A run that ends
// well removes it (the commit); any other end restores what it recorded (the
// roll-back), and a journal found at the program's start is what a stopped
// run left, rolled back before anything else.

inline constexpr const char* JournalFileName = "recompile.journal";
// The lock file in the installation folder that a run holds (TryLockFile)
// while it may change the IDE, and with it the run's journal.
inline constexpr const char* RunLockFileName = "recompile.lock";

// What a roll-back put back.
struct TRestoredCount {
    int Files = 0;
    int RegistryValues = 0;

    bool Any() const { return Files + RegistryValues > 0; }
};

// The pane line of a run that rolled back, e.g. "Restored the IDE's packages
// as they were before this run (5 files, 1 registry value)".
std::string RestoredAfterRunLine(const TRestoredCount& count);
// The start's line after rolling back a stopped run's journal.
std::string RestoredStoppedRunLine(const TRestoredCount& count);

// One recorded item: a file with the name of its backup beside the journal
// (empty when the file was absent), or a registry value with its old type
// and data.
struct TJournalEntry {
    enum class TKind { File, Value };
    TKind Kind = TKind::File;
    std::string Path; // the file, or the value's key below its root
    std::string Backup;
    TRootKey Root = TRootKey::CurrentUser;
    std::string Name;
    TRegistryDataType Type = TRegistryDataType::Missing; // String, Dword or Missing
    std::string Data;                                    // a Dword as its decimal number

    bool operator==(const TJournalEntry&) const = default;
};

// The journal's text and back: a version line, then one line per entry, its
// fields separated by tabs. Reading raises EFileError naming `source` and the
// line for a text that is not a journal of this version.
std::string JournalText(const std::vector<TJournalEntry>& entries);
std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source);

class TRunJournal {
  public:
    // The journal of a run in workDir; nothing is written before the first
    // record. Raises Exception when a journal that a stopped run left is
    // still there: it must be rolled back first.
    explicit TRunJournal(std::string workDir);

    // Whether anything is recorded and not yet committed or rolled back.
    bool Recorded() const { return !Entries.empty(); }

    // Removes the journal and its backups.
    void Commit();
    // Restores every recorded item, newest first, logs each to the run log,
    // then removes the journal. Raises EFileError naming the items that could
    // not be restored; the journal then keeps them, with their backups.
    TRestoredCount RollBack();

  private:
    // Records the file's present state (a backup: a hard link on the same
    // volume, a copy otherwise; or "absent") before the run changes it. A
    // file recorded before in this run stays as first recorded. The change
    // must put a new file in its place (a delete, a rename over it), never
    // write into the old one, whose backup may be a second name of it.
    void RecordFile(const std::string& path);
    // The same for a registry value. Raises ERegistryError for a value of a
    // type the journal cannot restore (neither a plain string nor a number).
    void RecordValue(TRootKey root, const std::string& key, const std::string& name);

    std::string WorkDir;
    std::vector<TJournalEntry> Entries;
    bool OnDisk = false;

    TRunJournal(std::string workDir, std::vector<TJournalEntry> entries);
    friend std::optional<std::string> RecoverStoppedRun(const std::string& workDir);
    // The one writer of the IDE's state records through it.
    friend class TIdeChanges;

    std::string JournalPath() const;
    bool Knows(const TJournalEntry& entry) const;
    void Add(TJournalEntry entry);
    void Save(const std::vector<TJournalEntry>& entries);
    void RemoveBackups(const std::vector<TJournalEntry>& entries) const;
    void RemoveStaleBackups() const;
};

// Rolls back the journal that a stopped run left in workDir, if any, unless a
// run under way in another program holds the installation's lock: logs
// each item and the start's line to the run log and returns that line. Raises
// EFileError, leaving the journal alone, when it cannot be read, and as
// RollBack does when an item cannot be restored.
std::optional<std::string> RecoverStoppedRun(const std::string& workDir);
