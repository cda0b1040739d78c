/*
 * Carries out the store's operations on the real disk and registry. Work in the IDE's folders goes
 * through one TOpenedFolder per folder, which FolderOf opens at its first use and keeps in
 * Folders: a path's folder part picks that object, and its name part is handed to it. The
 * program's own files go by their full path to the plain file functions instead. Registry
 * operations use a TRegistry of their own in each call, so they share nothing through this class.
 */
#include "engine/ide_store.h"

#include "util/errors.h"
#include "util/fs_checks.h"
#include "util/opened_folder.h"
#include "util/path.h"
#include "util/temporary_files.h"

#include <map>

namespace {

// Every operation on the IDE's real state is here, and only here.
class TRealIdeStore final : public TIdeStore {
  public:
    // The result is dropped on purpose: what counts is that FolderOf raises for a folder that is
    // there but cannot be opened as required.
    void OpenFolder(const std::string& folder) override { ExistingFolderOf(folder); }
    FileState NameState(const std::string& path) override {
        // A missing folder gives an empty state rather than an error, so asking about a file there
        // reads as "nothing there".
        const TOpenedFolder* folder = ExistingFolderOf(FolderPart(path));
        return folder ? folder->StateOf(NamePartAtAnyDelimiter(path)) : FileState{};
    }
    bool IdeFileExists(const std::string& path) override {
        const TOpenedFolder* folder = ExistingFolderOf(FolderPart(path));
        return folder && folder->Look(NamePartAtAnyDelimiter(path)).Kind == TNameKind::File;
    }
    std::string ReadIdeFile(const std::string& path, std::uint64_t largest) override {
        return FolderOf(FolderPart(path)).ReadBytes(NamePartAtAnyDelimiter(path), largest);
    }

    // Wraps the opened folder's own staged file, so that callers see the store's interface only.
    class TRealStaged final : public TStaged {
      public:
        TRealStaged(const TOpenedFolder& folder, const std::string& name, std::string_view bytes)
            : File(folder, name, bytes) {}
        FileState State() const override { return File.State(); }
        void PutInPlace() override { File.PutInPlace(); }

      private:
        TOpenedFolder::TStaged File;
    };
    std::unique_ptr<TStaged> Stage(const std::string& path, std::string_view bytes) override {
        // Uses FolderOf, not ExistingFolderOf: a new file needs its folder, so a missing one
        // raises here.
        return std::make_unique<TRealStaged>(FolderOf(FolderPart(path)),
                                             NamePartAtAnyDelimiter(path), bytes);
    }
    void Rename(const std::string& from, const std::string& to, TRenameMode mode) override {
        // The folder comes from `from` alone and `to` gives just its name, so a `to` in another
        // folder would end up in the folder of `from`.
        FolderOf(FolderPart(from))
            .Rename(NamePartAtAnyDelimiter(from), NamePartAtAnyDelimiter(to), mode);
    }
    bool RemoveIdeFile(const std::string& path) override {
        const TOpenedFolder* folder = ExistingFolderOf(FolderPart(path));
        const std::string name = NamePartAtAnyDelimiter(path);
        // Succeeds when the file is gone already, for lack of the folder or of the name, so a
        // removal can be repeated.
        return !folder || !folder->StateOf(name).Exists || folder->Remove(name);
    }
    void CheckNotReadOnly(const std::string& path) override {
        if (FolderOf(FolderPart(path)).Look(NamePartAtAnyDelimiter(path)).ReadOnly)
            throw ReadOnlyError(path);
    }
    std::string NewBackupName(const std::string& folder) override {
        // The leading "::" picks the free function; without it the method would call itself
        // without end.
        return ::NewBackupName(folder);
    }
    TLeftBackups RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) override {
        return FolderOf(folder).RemoveLeftBackups(kept);
    }

    bool FileExists(const std::string& path) override { return ::FileExists(path); }
    std::string ReadFile(const std::string& path) override { return ReadFileBytes(path); }
    std::string ReadRegularFile(const std::string& path, std::uint64_t largest) override {
        return ReadRegularFileBytes(path, largest);
    }
    std::string ReadOwnFile(const std::string& path) override {
        // The check must come before the read, which by itself does not ask whose file it is.
        CheckOwnFile(path);
        return ReadFileBytes(path);
    }
    std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) override {
        return ::ListFolder(folder, mask);
    }
    void ReplaceOwnFile(const std::string& path, std::string_view bytes) override {
        ReplaceOwnFileBytes(path, bytes);
    }
    bool RemoveOwnFile(const std::string& path) override { return ::RemoveFile(path); }
    void FlushFolder(const std::string& folder) override { ::FlushFolder(folder); }

    bool KeyExists(TRootKey root, const std::string& key) override {
        TRegistry registry(root);
        return registry.OpenKey(key, false);
    }

    TValue ReadValue(TRootKey root, const std::string& key, const std::string& name) override {
        TRegistry registry(root);
        TValue value;
        // The value still has the type Missing here, which is how callers learn that the key is
        // not there.
        if (!registry.OpenKey(key, false))
            return value;
        value.Type = registry.GetDataType(name);
        // A value of another type keeps its type but leaves Data empty. The string "5" and the
        // number 5 both give Data "5" and differ in Type alone.
        if (value.Type == TRegistryDataType::String)
            value.Data = registry.ReadString(name);
        else if (value.Type == TRegistryDataType::Dword)
            value.Data = std::to_string(registry.ReadDword(name));
        value.Place = registry.ValuePlace(name);
        return value;
    }

    TWriteResult WriteValue(TRootKey root, const std::string& key, const std::string& name,
                            TRegistryDataType type, const std::string& data,
                            std::optional<std::size_t> place) override {
        // Read before the write, so that a value which already has this type and data is not
        // written again; then only a move to `place` can make the result Changed.
        const TValue now = ReadValue(root, key, name);
        // The value and its place in one write of the native store.
        TRegistryBatch batch(root);
        TRegistry registry(root);
        if (!registry.OpenKey(key, true))
            return TWriteResult::NoKey;
        bool changed = now.Type != type || now.Data != data;
        // The decimal text must be a number, since std::stoul raises otherwise; ParseJournal has
        // checked this for numbers that come from a journal.
        if (changed && type == TRegistryDataType::Dword)
            registry.WriteDword(name, static_cast<std::uint32_t>(std::stoul(data)));
        else if (changed)
            registry.WriteString(name, data);
        // A value that was deleted comes back last in its key, not where it was.
        if (place && registry.MoveValue(name, *place))
            changed = true;
        // Reached only when the key was opened and no write raised; the NoKey return and an
        // exception both leave without a commit.
        batch.Commit();
        return changed ? TWriteResult::Changed : TWriteResult::Unchanged;
    }

    bool DeleteValue(TRootKey root, const std::string& key, const std::string& name) override {
        TRegistry registry(root);
        return registry.OpenKey(key, false) && registry.DeleteValue(name);
    }

    bool DeleteEmptyKey(TRootKey root, const std::string& key) override {
        TRegistry registry(root);
        return registry.OpenKey(key, false) && registry.DeleteEmptyKey(key);
    }

  private:
    // The IDE's folders by their compared path, each opened at its first use.
    std::map<std::string, std::unique_ptr<TOpenedFolder>> Folders;

    // The folder (with its delimiter). Raises EFileError when it cannot be
    // opened without a link at any level.
    const TOpenedFolder& FolderOf(const std::string& folder) {
        // The entry is made empty first and filled below. When opening raises, it stays empty, so
        // the next call tries again instead of using a folder that was not opened. The map holds
        // pointers, so a returned reference stays good while other folders are added.
        std::unique_ptr<TOpenedFolder>& opened = Folders[ComparedPath(folder)];
        if (!opened)
            opened = std::make_unique<TOpenedFolder>(folder);
        return *opened;
    }
    // The same; null when the folder is not there (links followed).
    const TOpenedFolder* ExistingFolderOf(const std::string& folder) {
        // The folder's presence is asked at each call, even for one already opened.
        return ReadFolderIdentity(folder) ? &FolderOf(folder) : nullptr;
    }
};

} // namespace

std::unique_ptr<TIdeStore> NewRealIdeStore() {
    return std::make_unique<TRealIdeStore>();
}
