// The native build's registry: one file per root key in the registry's export
// format, so the same file can be imported on Windows with regedit. Every
// operation reads the file afresh and every change rewrites it through a temporary
// file and a rename, so the file on disk is always either the old or the new one.

#include "util/errors.h"
#include "util/reg_file.h"
#include "util/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // 0, or the error of closing it.
    int Close() {
        const int result = ::close(Fd) == 0 ? 0 : errno;
        Fd = -1;
        return result;
    }

  private:
    int Fd;
};

// The store of one root key; a missing file is an empty store.
TRegFile LoadStore(const std::string& file, TRootKey root) {
    TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0 && errno == ENOENT)
        return {};
    if (fd.Get() < 0)
        throw ERegistryError("Cannot open the registry file " + file + ": " + SystemMessage(errno));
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

// 0, or the error of the call that failed.
int WriteAndFlush(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno != EINTR)
            return errno;
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Writes the bytes to a temporary file beside the target, flushes it to the
// disk and renames it over the target: a crash leaves the old file or the new.
// Like the Windows registry, the store may lose the last change in a power
// failure; it does not flush the folder after each rename.
void ReplaceFile(const std::string& file, std::string_view bytes) {
    const std::string folder = FolderOf(file);
    MakeFolders(folder);
    std::string temp = folder + "." + file.substr(folder.size()) + ".XXXXXX";
    TFileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        throw ERegistryError("Cannot write the registry file " + file + ": " +
                             SystemMessage(errno));
    int error = WriteAndFlush(fd.Get(), bytes);
    if (const int closeError = fd.Close(); error == 0)
        error = closeError;
    if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw ERegistryError("Cannot write the registry file " + file + ": " +
                             SystemMessage(error));
    }
}

// A path of names separated by single backslashes, or the root itself ("").
bool IsKeyPath(const std::string& path) {
    return path.empty() ||
           (path.front() != '\\' && path.back() != '\\' && path.find("\\\\") == std::string::npos);
}

const TRegFileValue* FindStoredValue(const TRegFile& store, const std::string& keyPath,
                                     const std::string& name) {
    const TRegFileKey* key = store.FindKey(keyPath);
    return key ? FindValue(*key, name) : nullptr;
}

bool IsString(const TRegFileValue& value) {
    return value.Kind == TRegValueKind::String || value.Kind == TRegValueKind::ExpandString;
}

// Puts the value into the key and rewrites the file, unless the key already
// holds that data: saving unchanged settings then costs no disk writes.
void StoreValue(const std::string& file, TRootKey root, const std::string& keyPath,
                TRegFileValue value) {
    TRegFile store = LoadStore(file, root);
    TRegFileKey& key = store.AddKey(keyPath);
    const TRegFileValue* old = FindValue(key, value.Name);
    if (old && old->Kind == value.Kind && old->Text == value.Text && old->Dword == value.Dword &&
        old->Raw == value.Raw)
        return;
    PutValue(key, std::move(value));
    ReplaceFile(file, store.Format(RootKeyName(root)));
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
    TRegFile store = LoadStore(file, Root);
    if (!store.KeyExists(keyPath)) {
        if (!canCreate)
            return false;
        store.AddKey(keyPath);
        ReplaceFile(file, store.Format(RootKeyName(Root)));
    }
    Key = std::make_unique<TOpenKey>(TOpenKey{file});
    KeyPath = keyPath;
    return true;
}

void TRegistry::CloseKey() {
    Key.reset();
    KeyPath.clear();
}

bool TRegistry::ValueExists(const std::string& name) const {
    return FindStoredValue(LoadStore(RequireKey().StoreFile, Root), KeyPath, name) != nullptr;
}

TRegistryDataType TRegistry::GetDataType(const std::string& name) const {
    const TRegFile store = LoadStore(RequireKey().StoreFile, Root);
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
}

std::string TRegistry::ReadString(const std::string& name) const {
    const TRegFile store = LoadStore(RequireKey().StoreFile, Root);
    const TRegFileValue* value = FindStoredValue(store, KeyPath, name);
    if (!value)
        return {};
    if (!IsString(*value))
        throw ERegistryError("The registry value \"" + name + "\" of " + KeyName() +
                             " is not a string");
    return value->Text;
}

void TRegistry::WriteString(const std::string& name, const std::string& data) {
    StoreValue(RequireKey().StoreFile, Root, KeyPath, {name, TRegValueKind::String, data, 0, {}});
}

std::uint32_t TRegistry::ReadDword(const std::string& name) const {
    const TRegFile store = LoadStore(RequireKey().StoreFile, Root);
    const TRegFileValue* value = FindStoredValue(store, KeyPath, name);
    if (!value)
        return 0;
    if (value->Kind != TRegValueKind::Dword)
        throw ERegistryError("The registry value \"" + name + "\" of " + KeyName() +
                             " is not a number (REG_DWORD)");
    return value->Dword;
}

void TRegistry::WriteDword(const std::string& name, std::uint32_t data) {
    StoreValue(RequireKey().StoreFile, Root, KeyPath, {name, TRegValueKind::Dword, {}, data, {}});
}

bool TRegistry::DeleteValue(const std::string& name) {
    TRegFile store = LoadStore(RequireKey().StoreFile, Root);
    if (!store.FindKey(KeyPath) || !EraseValue(store.AddKey(KeyPath), name))
        return false;
    ReplaceFile(Key->StoreFile, store.Format(RootKeyName(Root)));
    return true;
}

std::vector<TRegistryValue> TRegistry::ReadStringValues() const {
    const TRegFile store = LoadStore(RequireKey().StoreFile, Root);
    std::vector<TRegistryValue> values;
    const TRegFileKey* key = store.FindKey(KeyPath);
    if (!key)
        return values;
    for (const TRegFileValue& value : key->Values) {
        if (!IsString(value))
            throw ERegistryError("The registry value \"" + value.Name + "\" of " + KeyName() +
                                 " is not a string");
        values.push_back({value.Name, value.Text});
    }
    return values;
}
