#pragma once

#include "engine/ide_store.h"
#include "engine/run_journal.h"

#include <memory>
#include <string>

// The one writer of the IDE's state during a run: the only way to replace or
// remove a file in the IDE's folders (its BPL, DCP and system folders) and to
// write or delete a value under the IDE's keys of HKEY_CURRENT_USER. Each
// change is recorded in the run's journal, which it owns, before it is made,
// so the run's changes stand or fall together. It is handed to the steps
// that change the IDE.
class TIdeChanges {
  public:
    // Raises Exception when a journal that a stopped run left is still in
    // workDir: it must be rolled back first. Every change, and the journal,
    // goes through the store.
    TIdeChanges(const std::string& workDir, TIdeStore& store);
    // The same through a real store of its own.
    explicit TIdeChanges(const std::string& workDir);

    // Replaces target whole with a copy of source: the old file (a link
    // itself, never followed) is moved aside to its backup, then the copy is
    // written whole in its place. The old file stays when the copy fails; a
    // read-only target is refused. Raises EFileError.
    void CopyFile(const std::string& source, const std::string& target);
    // Writes a string value, creating a missing key (which a roll-back
    // removes again, with its missing parents). Raises ERegistryError
    // when the key cannot be created or the value written, and for an old
    // value of a type a roll-back could not restore.
    void WriteString(const std::string& key, const std::string& name, const std::string& data);
    // False when the value could not be deleted.
    bool DeleteValue(const std::string& key, const std::string& name);

    // Whether the run has changed (or was about to change) anything of the IDE's.
    bool Changed() const { return Journal.Recorded(); }
    // The changes stand: the journal goes. Raises as TRunJournal::Commit.
    void Commit() { Journal.Commit(); }
    // The changes are undone, as TRunJournal::RollBack.
    TRestoredCount RollBack() { return Journal.RollBack(); }

  private:
    std::unique_ptr<TIdeStore> OwnStore; // before Store, which may refer to it
    TIdeStore& Store;
    TRunJournal Journal;
};
