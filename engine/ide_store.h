#pragma once

#include "util/fs.h"
#include "util/registry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a run's changes to the IDE's state go: the IDE's files, the journal
// that records them, and the values and keys under the IDE's registry keys.
// The one writer of that state (TIdeChanges), its journal, the roll-back and
// the recovery at the start do all their reads and writes of it through one
// store, so that tests can run them on a store in memory and make any single
// write fail. Paths are as the run names them; registry keys are paths from
// the root, as TRegistry::OpenKey takes them.
class TIdeStore {
  public:
    virtual ~TIdeStore() = default;

    // --- Files in the IDE's folders ---
    //
    // The real store works in each folder through the folder opened once and
    // checked (opened_folder.h): nothing is read, written, renamed or removed
    // there through a link, even one swapped in after the folder was opened.
    // Each of these raises EFileError for a folder that cannot be opened so
    // (a link at a level); a folder that is not there holds no file.

    // Opens the folder when it is there. Raises EFileError naming the folder
    // and the reason when it cannot be opened without a link at any level:
    // what recovery asks of every folder a journal names before it restores.
    virtual void OpenFolder(const std::string& folder) = 0;
    // The name's own state, a link's never its target's (ReadNameState).
    virtual FileState NameState(const std::string& path) = 0;
    // True for an existing file, false for a folder, a link or nothing.
    virtual bool IdeFileExists(const std::string& path) = 0;
    // The bytes of a regular file of at most `largest` bytes; raises
    // EFileError for anything else (ReadRegularFileBytes).
    virtual std::string ReadIdeFile(const std::string& path,
                                    std::uint64_t largest = UINT64_MAX) = 0;

    // A file's new bytes written whole beside it, not yet in its place (TStagedFile).
    class TStaged {
      public:
        virtual ~TStaged() = default;
        // The new file's state; putting it in place keeps its identity.
        virtual FileState State() const = 0;
        // Replaces what is at the path now. Raises EFileError.
        virtual void PutInPlace() = 0;
    };
    // Raises EFileError, writing nothing in the path's place.
    virtual std::unique_ptr<TStaged> Stage(const std::string& path, std::string_view bytes) = 0;
    // Within one folder. Raises EFileError, also when `mode` is NoReplace and `to` is there.
    virtual void Rename(const std::string& from, const std::string& to, TRenameMode mode) = 0;
    // False when the file is there and cannot be removed (RemoveFile).
    virtual bool RemoveIdeFile(const std::string& path) = 0;
    // Raises EFileError for a read-only file (CheckNotReadOnly).
    virtual void CheckNotReadOnly(const std::string& path) = 0;
    // A backup name in the folder that no file has (NewBackupName).
    virtual std::string NewBackupName(const std::string& folder) = 0;
    // As RemoveLeftBackups.
    virtual TLeftBackups RemoveLeftBackups(const std::string& folder,
                                           const std::function<bool(const std::string&)>& kept) = 0;

    // --- The program's own files (the journal and its notes), and the packages built ---

    // True for an existing file, false for a folder or nothing (FileExists).
    virtual bool FileExists(const std::string& path) = 0;
    // The whole file's bytes. Raises EFileError.
    virtual std::string ReadFile(const std::string& path) = 0;
    // The bytes of a regular file of at most `largest` bytes; raises
    // EFileError for anything else (ReadRegularFileBytes).
    virtual std::string ReadRegularFile(const std::string& path, std::uint64_t largest) = 0;
    // The bytes of a file of the program's own, never read through a link
    // (CheckOwnFile). Raises EFileError.
    virtual std::string ReadOwnFile(const std::string& path) = 0;
    virtual std::vector<FolderEntry> ListFolder(const std::string& folder,
                                                std::string_view mask) = 0;
    // A file of the program's own replaced whole (ReplaceOwnFileBytes). Raises EFileError.
    virtual void ReplaceOwnFile(const std::string& path, std::string_view bytes) = 0;
    // False when the file is there and cannot be removed (RemoveFile).
    virtual bool RemoveOwnFile(const std::string& path) = 0;
    // Raises EFileError (FlushFolder).
    virtual void FlushFolder(const std::string& folder) = 0;

    // --- Registry values: plain strings and numbers (a Dword as its decimal number) ---

    struct TValue {
        TRegistryDataType Type = TRegistryDataType::Missing;
        std::string Data; // of a String or a Dword only
        // Its place among its key's values (TRegistry::ValuePlace).
        std::optional<std::size_t> Place;
    };
    virtual bool KeyExists(TRootKey root, const std::string& key) = 0;
    // Missing when the key or the value is not there.
    virtual TValue ReadValue(TRootKey root, const std::string& key, const std::string& name) = 0;

    enum class TWriteResult { NoKey, Unchanged, Changed };
    // Writes a String or Dword value unless it holds that already, creating
    // the key with its missing parents, and moves it to `place` when one is
    // given: in one write of the store. NoKey when the key cannot be opened
    // or created (nothing written). Raises ERegistryError when the value
    // cannot be written.
    virtual TWriteResult WriteValue(TRootKey root, const std::string& key, const std::string& name,
                                    TRegistryDataType type, const std::string& data,
                                    std::optional<std::size_t> place) = 0;
    // False when the key or value is missing, or it cannot be deleted.
    virtual bool DeleteValue(TRootKey root, const std::string& key, const std::string& name) = 0;
    // Deletes the key when it holds nothing; false when it is missing, not
    // empty or cannot be deleted.
    virtual bool DeleteEmptyKey(TRootKey root, const std::string& key) = 0;
};

// The IDE's real files and registry. It holds the IDE's folders it opened
// until it ends: one store for one run, recovery or discard.
std::unique_ptr<TIdeStore> NewRealIdeStore();
