// The native build's registry: one file per root key in the registry's export
// format, so the same file can be imported on Windows with regedit. Every
// operation reads the file afresh and every change rewrites it through a temporary
// file and a rename, so the file on disk is always either the old or the new one.
// Changes take the store's lock file for their read, edit and write, so that
// programs changing the store at the same time lose none of each other's changes.

#include "util/errors.h"
#include "util/fs.h"
#include "util/reg_file.h"
#include "util/registry.h"
#include "util/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string SystemMessage(int error) {
    return std::strerror(error);
}

// VR_REGISTRY_DIR, else "vantrel-fmx/registry" in the XDG config folder.
std::string StoreFolder() {
    if (const char* dir = std::getenv("VR_REGISTRY_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/vantrel-fmx/registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/vantrel-fmx/registry";
    throw ERegistryError("No folder for the registry files: set VR_REGISTRY_DIR or HOME");
}

std::string StoreFile(TRootKey root) {
    return StoreFolder() + "/" + RootKeyName(root) + ".reg";
}

std::string FolderOf(const std::string& file) {
    return file.substr(0, file.rfind('/') + 1);
}

// Creates the folder and its missing parents.
void MakeFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw ERegistryError("Cannot create the registry folder " + part + ": " +
                                 SystemMessage(errno));
    }
}

} // namespace

std::string UserDataFolder() {
    const std::string folder = StoreFolder() + "/";
    MakeFolders(folder);
    return folder;
}

namespace {

// Closes the descriptor on every way out.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) : Fd(fd) {}
    ~TFileDescriptor() {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return Fd; }

  private:
    int Fd;
};

// The store of one root key; a missing file is an empty store. Anything but
// a file is refused: opening a pipe would wait for a writer, and a device
// may never end.
TRegFile LoadStore(const std::string& file, TRootKey root) {
    TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0 && errno == ENOENT)
        return {};
    if (fd.Get() < 0)
        throw ERegistryError("Cannot open the registry file " + file + ": " + SystemMessage(errno));
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        throw ERegistryError("Cannot read the registry file " + file + ": " + SystemMessage(errno));
    if (!S_ISREG(status.st_mode))
        throw ERegistryError("Cannot read the registry file " + file +
                             ": it is not a regular file");
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd.Get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno != EINTR)
            throw ERegistryError("Cannot read the registry file " + file + ": " +
                                 SystemMessage(errno));
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return TRegFile::Parse(bytes, RootKeyName(root), file);
}

// Writes the store, under its lock, through a new file that takes the old
// one's place (keeping its permissions, and a link's target): a crash leaves
// the old file or the new. Like the Windows registry, the store may lose the
// last change in a power failure; it does not flush the folder after each rename.
void WriteStore(const std::string& file, TRootKey root, const TRegFile& store) {
    const std::string bytes = store.Format(RootKeyName(root));
    try {
        ReplaceFileBytes(file, bytes);
    } catch (const EFileError& error) {
        throw ERegistryError("Cannot write the registry file " + file + ": " + error.Message());
    }
}

// Holds the store's lock file, beside it, locked exclusively: every change
// reads, edits and writes the store under it, so that changes of other
// programs made in between are not lost. Readers need no lock: a store file
// is always whole.
class TStoreLock {
  public:
    explicit TStoreLock(const std::string& file) : Fd(OpenLockFile(file + ".lock")) {
        while (::flock(Fd.Get(), LOCK_EX) != 0)
            if (errno != EINTR)
                throw ERegistryError("Cannot lock the registry file " + file + ": " +
                                     SystemMessage(errno));
    }

  private:
    TFileDescriptor Fd; // closing it ends the lock

    static int OpenLockFile(const std::string& lockFile) {
        MakeFolders(FolderOf(lockFile));
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw ERegistryError("Cannot open the registry lock file " + lockFile + ": " +
                                 SystemMessage(errno));
        return fd;
    }
};

// A path of names separated by single backslashes, or the root itself ("").
bool IsKeyPath(const std::string& path) {
    return path.empty() ||
           (path.front() != '\\' && path.back() != '\\' && path.find("\\\\") == std::string::npos);
}

const TRegFileValue* FindStoredValue(const TRegFile& store, const std::string& keyPath,
                                     const std::string& name) {
    const TRegFileKey* key = store.FindKey(keyPath);
    return key ? key->FindValue(name) : nullptr;
}

bool IsString(const TRegFileValue& value) {
    return value.Kind == TRegValueKind::String || value.Kind == TRegValueKind::ExpandString;
}

// The value's type by Windows' number: a hex form names it, "hex:" is REG_BINARY.
std::uint32_t StoredType(const TRegFileValue& value) {
    switch (value.Kind) {
    case TRegValueKind::String:
        return 1;
    case TRegValueKind::ExpandString:
        return 2;
    case TRegValueKind::Dword:
        return 4;
    case TRegValueKind::Foreign:
        break;
    }
    const bool numbered = StartsWithTextAscii(value.Raw, "hex(");
    return numbered ? static_cast<std::uint32_t>(std::strtoul(value.Raw.c_str() + 4, nullptr, 16))
                    : 3;
}

// The changes of this thread's open batch on one root key's store: the store
// is read once under the lock, changed in memory, and written on commit.
struct TBatchStore {
    std::string File; // of the root key, fixed by the batch's first use
    std::optional<TStoreLock> Lock;
    std::optional<TRegFile> Store;
    bool Changed = false;
};

// The open batches of this thread, by root key.
thread_local TBatchStore* OpenBatches[2] = {};

TBatchStore* OpenBatch(TRootKey root, const std::string& file) {
    TBatchStore* batch = OpenBatches[static_cast<int>(root)];
    if (batch && batch->File.empty())
        batch->File = file;
    return batch && batch->File == file ? batch : nullptr;
}

TRegFile& BatchStore(TBatchStore& batch, TRootKey root) {
    if (!batch.Lock)
        batch.Lock.emplace(batch.File);
    if (!batch.Store)
        batch.Store = LoadStore(batch.File, root);
    return *batch.Store;
}

// Runs `read` on the store as this thread sees it.
template <typename Read> auto ReadingStore(const std::string& file, TRootKey root, Read read) {
    if (TBatchStore* batch = OpenBatch(root, file))
        return read(std::as_const(BatchStore(*batch, root)));
    const TRegFile store = LoadStore(file, root);
    return read(store);
}

// Runs `change` on the store, which returns whether it changed anything, and
// has the change written: at once under the lock, or by the open batch.
template <typename Change>
bool ChangingStore(const std::string& file, TRootKey root, Change change) {
    if (TBatchStore* batch = OpenBatch(root, file)) {
        const bool changed = change(BatchStore(*batch, root));
        batch->Changed = batch->Changed || changed;
        return changed;
    }
    const TStoreLock lock(file);
    TRegFile store = LoadStore(file, root);
    const bool changed = change(store);
    if (changed)
        WriteStore(file, root, store);
    return changed;
}

// Puts the value into the key, unless the key already holds that data: saving
// unchanged settings then costs no disk writes.
void StoreValue(const std::string& file, TRootKey root, const std::string& keyPath,
                TRegFileValue value) {
    ChangingStore(file, root, [&](TRegFile& store) {
        TRegFileKey& key = store.AddKey(keyPath);
        const TRegFileValue* old = key.FindValue(value.Name);
        if (old && old->Kind == value.Kind && old->Text == value.Text &&
            old->Dword == value.Dword && old->Raw == value.Raw)
            return false;
        key.PutValue(std::move(value));
        return true;
    });
}

} // namespace

struct TRegistry::TOpenKey {
    std::string StoreFile; // the root key's file, fixed when the key is opened
};

TRegistry::TRegistry(TRootKey root) : Root(root) {}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    const std::string keyPath = RelativeKeyPath(path);
    if (!IsKeyPath(keyPath))
        return false;
    const std::string file = StoreFile(Root);
    const bool exists =
        ReadingStore(file, Root, [&](const TRegFile& store) { return store.KeyExists(keyPath); });
    if (!exists) {
        if (!canCreate)
            return false;
        ChangingStore(file, Root, [&](TRegFile& store) {
            const bool missing = !store.KeyExists(keyPath);
            store.AddKey(keyPath);
            return missing;
        });
    }
    Key = std::make_unique<TOpenKey>(TOpenKey{file});
    KeyPath = keyPath;
    return true;
}

void TRegistry::CloseKey() {
    Key.reset();
    KeyPath.clear();
}

bool TRegistry::DeleteEmptyKey(const std::string& path) {
    CloseKey();
    const std::string keyPath = RelativeKeyPath(path);
    return IsKeyPath(keyPath) && !keyPath.empty() &&
           ChangingStore(StoreFile(Root), Root,
                         [&](TRegFile& store) { return store.EraseEmptyKey(keyPath); });
}

bool TRegistry::ValueExists(const std::string& name) const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        return FindStoredValue(store, KeyPath, name) != nullptr;
    });
}

TRegistryDataType TRegistry::GetDataType(const std::string& name) const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        const TRegFileValue* value = FindStoredValue(store, KeyPath, name);
        if (!value)
            return TRegistryDataType::Missing;
        switch (value->Kind) {
        case TRegValueKind::String:
            return TRegistryDataType::String;
        case TRegValueKind::ExpandString:
            return TRegistryDataType::ExpandString;
        case TRegValueKind::Dword:
            return TRegistryDataType::Dword;
        case TRegValueKind::Foreign:
            break;
        }
        return TRegistryDataType::Other;
    });
}

std::string TRegistry::ReadString(const std::string& name) const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        const TRegFileValue* value = FindStoredValue(store, KeyPath, name);
        if (!value)
            return std::string();
        if (!IsString(*value))
            throw ERegistryError(
                WrongTypeMessage(name, RegistryTypeName(StoredType(*value)), "a string"));
        return value->Text;
    });
}

void TRegistry::WriteString(const std::string& name, const std::string& data) {
    StoreValue(RequireKey().StoreFile, Root, KeyPath, {name, TRegValueKind::String, data, 0, {}});
}

std::uint32_t TRegistry::ReadDword(const std::string& name) const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        const TRegFileValue* value = FindStoredValue(store, KeyPath, name);
        if (!value)
            return std::uint32_t{0};
        if (value->Kind != TRegValueKind::Dword)
            throw ERegistryError(WrongTypeMessage(name, RegistryTypeName(StoredType(*value)),
                                                  "a number (REG_DWORD)"));
        return value->Dword;
    });
}

void TRegistry::WriteDword(const std::string& name, std::uint32_t data) {
    StoreValue(RequireKey().StoreFile, Root, KeyPath, {name, TRegValueKind::Dword, {}, data, {}});
}

bool TRegistry::DeleteValue(const std::string& name) {
    return ChangingStore(RequireKey().StoreFile, Root, [&](TRegFile& store) {
        TRegFileKey* key = store.FindKey(KeyPath);
        return key && key->EraseValue(name);
    });
}

std::optional<std::size_t> TRegistry::ValuePlace(const std::string& name) const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        const TRegFileKey* key = store.FindKey(KeyPath);
        return key ? key->PlaceOf(name) : std::nullopt;
    });
}

bool TRegistry::MoveValue(const std::string& name, std::size_t place) {
    return ChangingStore(RequireKey().StoreFile, Root, [&](TRegFile& store) {
        TRegFileKey* key = store.FindKey(KeyPath);
        return key && key->MoveValue(name, place);
    });
}

TStringValues TRegistry::ListStringValues() const {
    return ReadingStore(RequireKey().StoreFile, Root, [&](const TRegFile& store) {
        TStringValues values;
        const TRegFileKey* key = store.FindKey(KeyPath);
        if (!key)
            return values;
        for (const TRegFileValue& value : key->Values())
            if (IsString(value))
                values.Strings.push_back({value.Name, value.Text});
            else
                values.Others.push_back({value.Name, RegistryTypeName(StoredType(value))});
        return values;
    });
}

struct TRegistryBatch::TState : TBatchStore {};

TRegistryBatch::TRegistryBatch(TRootKey root) : Root(root) {
    TBatchStore*& open = OpenBatches[static_cast<int>(root)];
    if (open)
        return; // joins the batch already open
    State = std::make_unique<TState>();
    open = State.get();
}

TRegistryBatch::~TRegistryBatch() {
    if (State)
        OpenBatches[static_cast<int>(Root)] = nullptr;
}

void TRegistryBatch::Commit() {
    if (!State || !State->Changed)
        return;
    WriteStore(State->File, Root, *State->Store);
    State->Changed = false;
}
