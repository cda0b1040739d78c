#pragma once

#include "engine/package_folders.h"
#include "engine/recompile_request.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/fs.h"
#include "util/opened_folder.h"
#include "util/registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A run changes the IDE's state (the packages in its BPL, DCP and system
// folders, the values and keys under the IDE's keys) as one transaction:
// before each change the journal "recompile.journal" in the installation
// folder records what was there, and is on disk before the change is made. A
// file the run replaces is moved aside to a backup beside it, so that putting
// it back needs no room. A run that ends well removes the journal and the
// backups (the commit); any other end restores what it recorded (the
// roll-back), and a journal found at the program's start is what a stopped
// run left, rolled back before anything else once it is found sound.

inline constexpr const char* JournalFileName = "recompile.journal";
// The lock file in the installation folder that a run holds (TryLockFile)
// while it may change the IDE, and with it the run's journal.
inline constexpr const char* RunLockFileName = "recompile.lock";
// The option of the program that discards a journal it will not roll back.
inline constexpr const char* DiscardJournalOption = "--discard-journal";
// Given after it, discards also a journal that the start would roll back.
inline constexpr const char* ForceOption = "--force";

// Another program's run holds the installation or an IDE that a run or a
// start needs: refused before it changes anything, which tells it apart
// from a run that failed.
class EAnotherRun : public Exception {
  public:
    using Exception::Exception;
};

// Takes the installation's lock; raises EAnotherRun "Another recompile is
// running in <folder> (process <number>)" when another program holds it.
std::unique_ptr<TFileLock> LockInstallation(const std::string& workDir);

// The lock file of the IDE and platform that a run changes, per user, named
// after the IDE's library key of the platform: in UserDataFolder (on Windows
// "%LOCALAPPDATA%\Vantrel FMX", natively the registry files' folder), e.g.
// "recompile software-embarcadero-bds-11.0-library-win32.lock".
std::string IdeLockPath(const Trw_SysCompilerProps& ide);
// Takes an IDE's lock (IdeLockPath), after the installation's: runs for one
// IDE and platform share its folders and keys, also from other installations
// of the library. Raises EAnotherRun "Another recompile is changing <IDE>
// (process <number>)", <IDE> named after the IDE list's item compilerTitle,
// when another program holds it.
std::unique_ptr<TFileLock> LockIde(const std::string& lockPath, const std::string& compilerTitle);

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

// What a run put in an item's place, so that a later start can tell it from
// what another run put there since: a file's size, FNV-1a hash and identity
// (the file the run renamed in keeps it), or a value's type and data.
struct TWritten {
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    TRegistryDataType Type = TRegistryDataType::Missing; // String or Missing (deleted)
    std::string Data;

    bool operator==(const TWritten&) const = default;
};

// What a run puts in a file's place: the bytes and the state of the file
// that holds them.
TWritten WrittenFile(std::string_view bytes, const FileState& state);

// One recorded item: a file with the name of its backup in the file's own
// folder (empty when the file was absent) and the state the file had; a
// registry value with its old type and data; or a key the run created. A
// file or value also holds each state the run put it in, oldest first: the
// newest is recorded before it is made.
struct TJournalEntry {
    enum class TKind { File, Value, Key };
    TKind Kind = TKind::File;
    std::string Path; // the file, or the key below its root
    std::string Backup;
    FileState State;
    TRootKey Root = TRootKey::CurrentUser;
    std::string Name;
    TRegistryDataType Type = TRegistryDataType::Missing; // String, Dword or Missing
    std::string Data;                                    // a Dword as its decimal number
    // The old value's place among its key's values (TRegistry::ValuePlace),
    // where a roll-back puts it back; nothing where the store keeps no order.
    std::optional<std::size_t> Place;
    std::vector<TWritten> Written;

    bool operator==(const TJournalEntry&) const = default;
};

// The journal's text and back: a version line, one line per entry, its
// fields separated by tabs, and a last line with the length and the FNV-1a
// hash of all before it. Reading raises EFileError naming `source` for a
// text cut off, changed, or not of this version.
std::string JournalText(const std::vector<TJournalEntry>& entries);
std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source);

// What a journal may name: what a run of this installation can change, of
// the IDEs of the table, each IDE and platform apart with the lock its runs
// hold. Paths and names compare ignoring letter case; keys compare as the
// registry spells them (a "/" is part of a key's name, not a delimiter).
struct TJournalScope {
    struct TIde {
        std::string CompilerTitle; // the IDE list's item
        // Its IdeLockPath; empty when the IDE is not installed, as no run
        // for it gets as far as taking its lock.
        std::string LockPath;
        std::vector<std::string> Files; // the library's package files in the IDE's folders
        // The lists whose entries for the library's design-time packages
        // (by their BPLs' names, Packages) a run writes or deletes.
        std::vector<std::string> Keys;
        std::vector<std::string> Packages;
        std::vector<std::pair<std::string, std::string>> Values; // a key and the one value
        std::vector<std::string> CreatedKeys;                    // keys a run may create

        bool Allows(const TJournalEntry& entry) const;
    };
    std::vector<TIde> Ides;

    bool Allows(const TJournalEntry& entry) const;
    // The installed IDEs and platforms whose folders or keys the entries
    // touch, in the order of their lock paths, each once.
    std::vector<const TIde*> IdesTouched(const std::vector<TJournalEntry>& entries) const;
};

// Adds to the scope what a run for the IDE (the IDE list's item
// compilerTitle, with that compiler number) on the platform changes: the
// library's package files (PackageFileNames) in its BPL and DCP folders as
// its settings name them now (for the installation in workDir), and its
// runtime packages in the system folder and the IDE's "Bin64"; the
// library's entries in its "Known Packages" and "Disabled Packages" keys
// (and their " x64" twins) beside its library key, and the library path.
// An entry of the table without a library key (no IDE there) adds nothing.
void AddToJournalScope(TJournalScope& scope, const std::string& compilerTitle, int compilerVersion,
                       const Trw_SysCompilerProps& ide, Platform platform,
                       const std::string& systemDir, const std::string& workDir,
                       const TIdeSettingsReader& read = SystemIdeSettings());

class TRunJournal {
  public:
    // The journal of a run in workDir; nothing is written before the first
    // record. Raises Exception when a journal that a stopped run left is
    // still there: it must be rolled back first.
    explicit TRunJournal(std::string workDir);

    // Whether anything is recorded and not yet committed or rolled back.
    bool Recorded() const { return !Entries.empty(); }

    // Removes the journal, then the backups; one that cannot be removed is
    // named in the run log and left to a later run.
    void Commit();
    // Restores every recorded item, newest first, logs each to the run log,
    // then removes the journal. Raises EFileError naming the items that could
    // not be restored; the journal then keeps them, with their backups.
    TRestoredCount RollBack();

  private:
    // Records the file's present state before the run changes it, and what
    // the run is about to put there; a file recorded before in this run
    // stays as first recorded. Returns the backup's name in the file's
    // folder, to which the file must be moved before it is replaced;
    // nothing when it is absent or recorded already. The first record in a
    // folder removes the backups that runs no longer running left there and
    // that no journal names, and says so in the run log.
    std::optional<std::string> RecordFile(const std::string& path, const TWritten& written);
    // The same for a registry value. Raises ERegistryError for a value of a
    // type the journal cannot restore (neither a plain string nor a number).
    void RecordValue(TRootKey root, const std::string& key, const std::string& name,
                     const TWritten& written);
    // Records that the run is about to create these keys, outermost first.
    void RecordCreatedKeys(TRootKey root, const std::vector<std::string>& keys);

    std::string WorkDir;
    std::vector<TJournalEntry> Entries;
    bool OnDisk = false;
    std::set<std::string> SweptFolders;
    // The IDE's folders that the run changes, each opened once and held
    // (opened_folder.h): every write, rename and removal there goes through
    // them, never through a link swapped in after the folder was opened.
    std::map<std::string, std::unique_ptr<TOpenedFolder>> Folders;

    TRunJournal(std::string workDir, std::vector<TJournalEntry> entries);
    friend std::optional<std::string>
    RecoverStoppedRun(const std::string& workDir, const std::function<TJournalScope()>& scope);
    // The one writer of the IDE's state records through it.
    friend class TIdeChanges;

    // The folder (with its delimiter), opened at its first use. Raises
    // EFileError when a level of it is a link.
    const TOpenedFolder& FolderOf(const std::string& folder);
    // The same; null when the folder is not there (links followed).
    const TOpenedFolder* ExistingFolderOf(const std::string& folder);
    std::string JournalPath() const;
    bool Knows(const TJournalEntry& entry) const;
    void Add(std::vector<TJournalEntry> added);
    void AddWritten(const TJournalEntry& item, const TWritten& written);
    void Keep(std::vector<TJournalEntry> entries);
    void Save(const std::vector<TJournalEntry>& entries);
    void SweepLeftBackups(const std::string& folder);
    void RemoveBackups(const std::vector<TJournalEntry>& entries);
    void RemoveStaleBackups() const;
};

// Rolls back the journal that a stopped run left in workDir, if any, unless a
// run under way in another program holds the installation's lock: logs
// each item and the start's line to the run log and returns that line. The
// scope (asked for only when there is a journal) says what it may name. It
// rolls back holding, after the installation's lock, the lock of every IDE
// and platform whose folders or keys the journal touches (LockIde), so that
// it never undoes what another installation's run is delivering; when one is
// held it raises as LockIde does, changing nothing and leaving the journal
// for the next start. Raises EFileError, changing nothing and leaving the
// journal alone, when it is damaged, names anything outside the scope, or
// names a backup that is missing: the error lists the files it names, says
// which still hold the bytes from before the run, and how to discard it.
// Raises as RollBack does when an item cannot be restored.
std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                             const std::function<TJournalScope()>& scope);

// Removes the journal in workDir without restoring anything (the option
// DiscardJournalOption), under the installation's lock, and returns what it
// discarded and what that leaves: each item it names as it is now, and the
// backups, which are left for a later run to remove. Raises Exception when
// another run holds the lock, and, unless `force`, when the start would
// roll the journal back (sound, within the scope, every backup there and no
// item changed since): discarding it would keep the stopped run's changes.
// It changes none of the IDE's files or values, so it takes no IDE's lock.
std::string DiscardJournal(const std::string& workDir, const std::function<TJournalScope()>& scope,
                           bool force);
