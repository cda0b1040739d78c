#pragma once

#include "engine/ide_store.h"
#include "engine/journal_format.h"
#include "engine/journal_restore.h"
#include "util/errors.h"
#include "util/registry.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A run changes the IDE's state (the packages in its BPL, DCP and system
// folders, the values and keys under the IDE's keys) as one transaction:
// before each change the journal "recompile.journal" in the installation
// folder records what was there, and is on disk before the change is made. A
// file the run replaces is moved aside to a backup beside it, so that putting
// it back needs no room. A run that ends well removes the journal and the
// backups (the commit); any other end restores what it recorded (the
// roll-back), and a journal found at the program's start is what a stopped
// run left, rolled back before anything else once it is found sound
// (journal_recovery.h).

inline constexpr const char* JournalFileName = "recompile.journal";

struct TJournalScope;

// Removes the journal in workDir, then the note in UserDataFolder that names
// the installation to the runs of the others. Raises EFileError when the
// journal cannot be deleted.
void RemoveJournal(const std::string& workDir, TIdeStore& store);

// What a roll-back could not restore, each item with its reason: the
// journal keeps them, with their backups, for the next start.
class ENotRestored : public Exception {
  public:
    using Exception::Exception;
};

class TRunJournal {
  public:
    // The journal of a run in workDir; nothing is written before the first
    // record; everything it reads and writes goes through the store. Raises
    // Exception when a journal that a stopped run left is still there: it
    // must be rolled back first.
    TRunJournal(std::string workDir, TIdeStore& store);

    // Whether anything is recorded and not yet committed or rolled back.
    bool Recorded() const { return !Entries.empty(); }

    // Removes the journal, then the backups; one that cannot be removed is
    // named in the run log and left to a later run. Raises EFileError when
    // the journal cannot be removed: it then keeps the run's changes for the
    // next start to roll back.
    void Commit();
    // Restores every recorded item, newest first, logs each to the run log,
    // then removes the journal. Raises ENotRestored naming the items that
    // could not be restored, and EFileError when the journal cannot be
    // rewritten without the restored ones or removed: either way it still
    // names every item that is not restored.
    TRestoredCount RollBack();

  private:
    // Records the file's present state before the run changes it, and what
    // the run is about to put there; a file recorded before in this run
    // stays as first recorded. Returns the backup path, in the file's folder,
    // that the file must be moved to (TIdeStore::Rename) before it is replaced; nothing when it is
    // absent or recorded already. The first record in a folder removes the backups that runs no
    // longer running left there and that no journal names, and says so in the run log. Raises
    // EFileError when the journal cannot be written, before anything is changed.
    std::optional<std::string> RecordFile(const std::string& path, const TWritten& written);
    // The same for a registry value. Raises ERegistryError for a value of a
    // type the journal cannot restore (neither a plain string nor a number),
    // and EFileError as RecordFile does.
    void RecordValue(TRootKey root, const std::string& key, const std::string& name,
                     const TWritten& written);
    // Records that the run is about to create these keys, outermost first.
    // Raises EFileError as RecordFile does.
    void RecordCreatedKeys(TRootKey root, const std::vector<std::string>& keys);

    std::string WorkDir;
    TIdeStore& Store;
    std::vector<TJournalEntry> Entries;
    bool OnDisk = false;
    std::set<std::string> SweptFolders;

    TRunJournal(std::string workDir, TIdeStore& store, std::vector<TJournalEntry> entries);
    friend std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                                        const std::function<TJournalScope()>& scope,
                                                        TIdeStore& store);
    // The one writer of the IDE's state records through it.
    friend class TIdeChanges;

    std::string JournalPath() const;
    bool Knows(const TJournalEntry& entry) const;
    void Add(std::vector<TJournalEntry> added);
    void AddWritten(const TJournalEntry& item, const TWritten& written);
    void Keep(std::vector<TJournalEntry> entries);
    void Save(const std::vector<TJournalEntry>& entries);
    void SweepLeftBackups(const std::string& folder);
    void RemoveBackups(const std::vector<TJournalEntry>& entries) const;
    void RemoveStaleBackups() const;
};
