#pragma once

#include "engine/ide_store.h"

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The IDE's files and registry in memory, for running the journal, the
// roll-back and the recovery many times over in milliseconds.
class TMemoryIdeStore final : public TIdeStore {
  public:
    struct TFile {
        std::string Bytes;
        std::uint64_t Index = 0;
        bool ReadOnly = false;
    };
    struct TNamedValue {
        std::string Name;
        TRegistryDataType Type = TRegistryDataType::String;
        std::string Data;
        bool operator==(const TNamedValue&) const = default;
    };
    // What the IDE sees: the files in the IDE's folders but backups and
    // temporary files, and every key with its values in order.
    struct TState {
        std::map<std::string, std::string> Files;
        std::map<std::string, std::vector<TNamedValue>> Keys; // "<root>\<key>", lower case
        bool operator==(const TState&) const = default;
        friend void PrintTo(const TState& state, std::ostream* out);
        // Without the keys that hold nothing: the roll-back leaves a key the
        // run created when it cannot delete it, which is harmless.
        TState WithoutEmptyKeys() const;
    };

    void PutFile(const std::string& path, std::string bytes);
    // The folder (with its delimiter) counts as reached through a link:
    // it cannot be opened, as the real store refuses such a folder.
    void MarkLinked(const std::string& folder) { Linked.insert(folder); }
    void PutValue(TRootKey root, const std::string& key, TNamedValue value);
    TState State(const std::vector<std::string>& ideFolders) const;

    void OpenFolder(const std::string& folder) override;
    FileState NameState(const std::string& path) override;
    bool IdeFileExists(const std::string& path) override;
    std::string ReadIdeFile(const std::string& path, std::uint64_t largest) override;
    bool FileExists(const std::string& path) override;
    std::string ReadFile(const std::string& path) override;
    std::string ReadRegularFile(const std::string& path, std::uint64_t largest) override;
    std::string ReadOwnFile(const std::string& path) override;
    std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) override;
    std::unique_ptr<TStaged> Stage(const std::string& path, std::string_view bytes) override;
    void ReplaceOwnFile(const std::string& path, std::string_view bytes) override;
    void Rename(const std::string& from, const std::string& to, TRenameMode mode) override;
    bool RemoveIdeFile(const std::string& path) override;
    bool RemoveOwnFile(const std::string& path) override;
    void CheckNotReadOnly(const std::string& path) override;
    void FlushFolder(const std::string&) override {}
    std::string NewBackupName(const std::string& folder) override;
    TLeftBackups RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) override;
    bool KeyExists(TRootKey root, const std::string& key) override;
    TValue ReadValue(TRootKey root, const std::string& key, const std::string& name) override;
    TWriteResult WriteValue(TRootKey root, const std::string& key, const std::string& name,
                            TRegistryDataType type, const std::string& data,
                            std::optional<std::size_t> place) override;
    bool DeleteValue(TRootKey root, const std::string& key, const std::string& name) override;
    bool DeleteEmptyKey(TRootKey root, const std::string& key) override;

  private:
    std::map<std::string, TFile> Files; // by path as named
    std::map<std::string, std::vector<TNamedValue>> Keys;
    std::uint64_t LastIndex = 0;
    std::set<std::string> Linked;

    // Raises EFileError as the real store does for a path in a linked folder.
    void CheckFolderOf(const std::string& path) const;

    void CreateKey(TRootKey root, const std::string& key);
    std::vector<TNamedValue>* ValuesOf(TRootKey root, const std::string& key);
};

// Passes every operation on to another store, except that the FailAt-th
// write (1 the first) fails as a full disk or a denied access would, and,
// when the process is to die there, every write after it: the store then
// holds what a killed run left. A write is anything that changes a file or
// a value, a flush included.
class TFaultyIdeStore final : public TIdeStore {
  public:
    TFaultyIdeStore(TIdeStore& inner, int failAt, bool dies)
        : Inner(inner), FailAt(failAt), Dies(dies) {}

    // The writes so far, the failed ones included.
    int Writes() const { return Count; }
    bool Failed() const { return FailAt > 0 && Count >= FailAt; }

    void OpenFolder(const std::string& folder) override { Inner.OpenFolder(folder); }
    FileState NameState(const std::string& path) override { return Inner.NameState(path); }
    bool IdeFileExists(const std::string& path) override { return Inner.IdeFileExists(path); }
    std::string ReadIdeFile(const std::string& path, std::uint64_t largest) override {
        return Inner.ReadIdeFile(path, largest);
    }
    bool FileExists(const std::string& path) override { return Inner.FileExists(path); }
    std::string ReadFile(const std::string& path) override { return Inner.ReadFile(path); }
    std::string ReadRegularFile(const std::string& path, std::uint64_t largest) override {
        return Inner.ReadRegularFile(path, largest);
    }
    std::string ReadOwnFile(const std::string& path) override { return Inner.ReadOwnFile(path); }
    std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) override {
        return Inner.ListFolder(folder, mask);
    }
    std::unique_ptr<TStaged> Stage(const std::string& path, std::string_view bytes) override;
    void ReplaceOwnFile(const std::string& path, std::string_view bytes) override;
    void Rename(const std::string& from, const std::string& to, TRenameMode mode) override;
    bool RemoveIdeFile(const std::string& path) override;
    bool RemoveOwnFile(const std::string& path) override;
    void CheckNotReadOnly(const std::string& path) override { Inner.CheckNotReadOnly(path); }
    void FlushFolder(const std::string& folder) override;
    std::string NewBackupName(const std::string& folder) override {
        return Inner.NewBackupName(folder);
    }
    TLeftBackups RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) override;
    bool KeyExists(TRootKey root, const std::string& key) override {
        return Inner.KeyExists(root, key);
    }
    TValue ReadValue(TRootKey root, const std::string& key, const std::string& name) override {
        return Inner.ReadValue(root, key, name);
    }
    TWriteResult WriteValue(TRootKey root, const std::string& key, const std::string& name,
                            TRegistryDataType type, const std::string& data,
                            std::optional<std::size_t> place) override;
    bool DeleteValue(TRootKey root, const std::string& key, const std::string& name) override;
    bool DeleteEmptyKey(TRootKey root, const std::string& key) override;

  private:
    TIdeStore& Inner;
    int FailAt;
    bool Dies;
    int Count = 0;

    // Counts the write; true when it is to fail.
    bool Fails();
    // Raises the file layer's error for a write that fails.
    void CheckFile(const std::string& path);
};
