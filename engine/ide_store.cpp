#include "engine/ide_store.h"

#include "util/errors.h"
#include "util/fs_checks.h"
#include "util/temporary_files.h"

namespace {

// Every operation on the IDE's real state is here, and only here.
class TRealIdeStore final : public TIdeStore {
  public:
    FileState NameState(const std::string& path) override { return ReadNameState(path); }
    bool FileExists(const std::string& path) override { return ::FileExists(path); }
    std::string ReadFile(const std::string& path) override { return ReadFileBytes(path); }
    std::string ReadRegularFile(const std::string& path, std::uint64_t largest) override {
        return ReadRegularFileBytes(path, largest);
    }
    std::string ReadOwnFile(const std::string& path) override {
        CheckOwnFile(path);
        return ReadFileBytes(path);
    }
    std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view mask) override {
        return ::ListFolder(folder, mask);
    }

    class TRealStaged final : public TStaged {
      public:
        TRealStaged(const std::string& path, std::string_view bytes) : File(path, bytes) {}
        FileState State() const override { return File.State(); }
        void PutInPlace() override { File.PutInPlace(); }

      private:
        TStagedFile File;
    };
    std::unique_ptr<TStaged> Stage(const std::string& path, std::string_view bytes) override {
        return std::make_unique<TRealStaged>(path, bytes);
    }
    void ReplaceOwnFile(const std::string& path, std::string_view bytes) override {
        ReplaceOwnFileBytes(path, bytes);
    }
    void Rename(const std::string& from, const std::string& to, TRenameMode mode) override {
        RenameFile(from, to, mode);
    }
    bool RemoveFile(const std::string& path) override { return ::RemoveFile(path); }
    void CheckNotReadOnly(const std::string& path) override { ::CheckNotReadOnly(path); }
    void FlushFolder(const std::string& folder) override { ::FlushFolder(folder); }
    std::string NewBackupName(const std::string& folder) override {
        return ::NewBackupName(folder);
    }
    TLeftBackups RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) override {
        return ::RemoveLeftBackups(folder, kept);
    }

    bool KeyExists(TRootKey root, const std::string& key) override {
        TRegistry registry(root);
        return registry.OpenKey(key, false);
    }

    TValue ReadValue(TRootKey root, const std::string& key, const std::string& name) override {
        TRegistry registry(root);
        TValue value;
        if (!registry.OpenKey(key, false))
            return value;
        value.Type = registry.GetDataType(name);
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
        const TValue now = ReadValue(root, key, name);
        // The value and its place in one write of the native store.
        TRegistryBatch batch(root);
        TRegistry registry(root);
        if (!registry.OpenKey(key, true))
            return TWriteResult::NoKey;
        bool changed = now.Type != type || now.Data != data;
        if (changed && type == TRegistryDataType::Dword)
            registry.WriteDword(name, static_cast<std::uint32_t>(std::stoul(data)));
        else if (changed)
            registry.WriteString(name, data);
        // A value that was deleted comes back last in its key, not where it was.
        if (place && registry.MoveValue(name, *place))
            changed = true;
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
};

} // namespace

TIdeStore& RealIdeStore() {
    static TRealIdeStore store;
    return store;
}
