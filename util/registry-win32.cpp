// The Windows registry. Under HKEY_LOCAL_MACHINE every key is opened in the
// 32-bit view (KEY_WOW64_32KEY): the IDEs are 32-bit programs that keep their
// keys there, and the 64-bit test build run under Wine must see what the 32-bit
// product sees. The flag is ignored on 32-bit Windows, which has only that view.

#include "util/errors.h"
#include "util/oserror.h"
#include "util/registry.h"
#include "util/wide.h"

#include <cstring>
#include <optional>
#include <shlobj.h>
#include <windows.h>

// Owns one opened key handle: destroying the object closes it, so both Key.reset() in CloseKey and
// the end of a TRegistry release the handle. OpenKey builds it only after the open has succeeded.
// Copying is deleted because a second copy would close the same handle again.
struct TRegistry::TOpenKey {
    HKEY Handle;
    explicit TOpenKey(HKEY handle) : Handle(handle) {}
    ~TOpenKey() { RegCloseKey(Handle); }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;
};

namespace {

HKEY RootHandle(TRootKey root) {
    return root == TRootKey::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Full access is asked for even when the caller only reads, so a key that the account may read but
// not write does not open, and OpenKey returns false.
REGSAM Access(TRootKey root) {
    return KEY_ALL_ACCESS | (root == TRootKey::LocalMachine ? KEY_WOW64_32KEY : 0);
}

std::string SystemMessage(LSTATUS status) {
    return SystemErrorText(static_cast<unsigned long>(status));
}

bool IsString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

struct TRawValue {
    DWORD Type = REG_NONE;
    std::string Data; // the bytes as stored: a string's are UTF-16
};

// The value's type and bytes, or nullopt when it is missing. The data may grow
// between asking for its size and reading it, so it asks again until it fits.
std::optional<TRawValue> ReadValue(HKEY key, const std::string& name, const std::string& keyName) {
    TRawValue value;
    DWORD size = 0;
    const std::wstring wideName = Utf16(name);
    // With no buffer the call reports only the type and size. If the data grows from 10 to 14
    // bytes before the next call, that one answers ERROR_MORE_DATA and puts 14 in size, and the
    // loop resizes and asks again.
    LSTATUS status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.Type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.Data.resize(size);
        status = RegQueryValueExW(key, wideName.c_str(), nullptr, &value.Type,
                                  reinterpret_cast<BYTE*>(value.Data.data()), &size);
        if (status == ERROR_SUCCESS) {
            // The data may also have shrunk since it was measured; cutting to the size just read
            // drops the unused tail.
            value.Data.resize(size);
            return value;
        }
    }
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    throw ERegistryError("Cannot read the registry value \"" + name + "\" of " + keyName + ": " +
                         SystemMessage(status));
}

// A string value's text without the terminating null characters; an odd
// last byte is no part of it.
std::string StringData(const std::string& data) {
    // Whole UTF-16 units only: 7 bytes give 3 units, and the copy then takes 6 bytes.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Data may be stored with no terminating null or with several, so all at the end go; nulls
    // inside the text stay.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return Utf8(text);
}

} // namespace

TRegistry::TRegistry(TRootKey root) : Root(root) {}

// Defined here, where TOpenKey is complete, because the unique_ptr must be able to delete it.
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
    // The old key goes first, so a failed open leaves no key open, and later calls raise in
    // RequireKey instead of working on the previous key.
    CloseKey();
    const std::string keyPath = RelativeKeyPath(path);
    HKEY handle = nullptr;
    const LSTATUS status =
        canCreate
            ? RegCreateKeyExW(RootHandle(Root), Utf16(keyPath).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, Access(Root), nullptr, &handle, nullptr)
            : RegOpenKeyExW(RootHandle(Root), Utf16(keyPath).c_str(), 0, Access(Root), &handle);
    if (status != ERROR_SUCCESS)
        return false;
    Key = std::make_unique<TOpenKey>(handle);
    KeyPath = keyPath;
    return true;
}

void TRegistry::CloseKey() {
    Key.reset();
    KeyPath.clear();
}

// Asks for neither type nor data. Any failure gives false, whereas GetDataType raises for one
// other than a missing value.
bool TRegistry::ValueExists(const std::string& name) const {
    return RegQueryValueExW(RequireKey().Handle, Utf16(name).c_str(), nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS;
}

TRegistryDataType TRegistry::GetDataType(const std::string& name) const {
    const std::optional<TRawValue> value = ReadValue(RequireKey().Handle, name, KeyName());
    if (!value)
        return TRegistryDataType::Missing;
    switch (value->Type) {
    case REG_SZ:
        return TRegistryDataType::String;
    case REG_EXPAND_SZ:
        return TRegistryDataType::ExpandString;
    case REG_DWORD:
        return TRegistryDataType::Dword;
    default:
        return TRegistryDataType::Other;
    }
}

std::string TRegistry::ReadString(const std::string& name) const {
    std::optional<TRawValue> value = ReadValue(RequireKey().Handle, name, KeyName());
    if (!value)
        return {};
    if (!IsString(value->Type))
        throw ERegistryError(WrongTypeMessage(name, RegistryTypeName(value->Type), "a string"));
    return StringData(value->Data);
}

// Replaces the type along with the data, so writing over a REG_EXPAND_SZ value leaves a REG_SZ
// one.
void TRegistry::WriteString(const std::string& name, const std::string& data) {
    const std::wstring text = Utf16(data);
    // The size is in bytes and includes the terminating null: "abc" is stored as (3 + 1) * 2 = 8
    // bytes.
    const LSTATUS status = RegSetValueExW(RequireKey().Handle, Utf16(name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        throw ERegistryError("Cannot write the registry value \"" + name + "\" of " + KeyName() +
                             ": " + SystemMessage(status));
}

std::uint32_t TRegistry::ReadDword(const std::string& name) const {
    const std::optional<TRawValue> value = ReadValue(RequireKey().Handle, name, KeyName());
    if (!value)
        return 0;
    if (value->Type != REG_DWORD)
        throw ERegistryError(
            WrongTypeMessage(name, RegistryTypeName(value->Type), "a number (REG_DWORD)"));
    // The registry does not tie a type to a length, so the size is checked before the copy; with a
    // 2-byte value the copy would read past the stored data.
    if (value->Data.size() != sizeof(DWORD))
        throw ERegistryError(WrongTypeMessage(
            name, "REG_DWORD of " + std::to_string(value->Data.size()) + " bytes", "a number"));
    DWORD number;
    std::memcpy(&number, value->Data.data(), sizeof number);
    return number;
}

void TRegistry::WriteDword(const std::string& name, std::uint32_t data) {
    const DWORD number = data;
    const LSTATUS status = RegSetValueExW(RequireKey().Handle, Utf16(name).c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&number), sizeof number);
    if (status != ERROR_SUCCESS)
        throw ERegistryError("Cannot write the registry value \"" + name + "\" of " + KeyName() +
                             ": " + SystemMessage(status));
}

bool TRegistry::DeleteEmptyKey(const std::string& path) {
    const std::string keyPath = RelativeKeyPath(path);
    // An empty path, or a lone backslash, means the root itself, which must not be deleted.
    if (keyPath.empty() || !OpenKey(keyPath, false))
        return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    const bool empty =
        RegQueryInfoKeyW(Key->Handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                         &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys == 0 && values == 0;
    // The handle is closed before the deletion, since Windows keeps a deleted key until its last
    // handle is closed.
    CloseKey();
    // RegDeleteKeyExW takes the view flag alone, and it must match the one in Access, or the
    // deletion could look in another view than the check did.
    const REGSAM view = Root == TRootKey::LocalMachine ? KEY_WOW64_32KEY : 0;
    return empty &&
           RegDeleteKeyExW(RootHandle(Root), Utf16(keyPath).c_str(), view, 0) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& name) {
    return RegDeleteValueW(RequireKey().Handle, Utf16(name).c_str()) == ERROR_SUCCESS;
}

std::optional<std::size_t> TRegistry::ValuePlace(const std::string&) const {
    RequireKey();
    return std::nullopt;
}

bool TRegistry::MoveValue(const std::string&, std::size_t) {
    RequireKey();
    return false;
}

TStringValues TRegistry::ListStringValues() const {
    const HKEY key = RequireKey().Handle;
    DWORD count = 0;
    DWORD longestName = 0;
    LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &count, &longestName, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        throw ERegistryError("Cannot list the values of " + KeyName() + ": " +
                             SystemMessage(status));
    // Names first, then each one's data: enumeration gives no room for data that grows.
    TStringValues values;
    // The reported longest name leaves out the terminating null, for which RegEnumValueW needs
    // room.
    std::wstring name(longestName + 1, L'\0');
    for (DWORD index = 0; index < count; ++index) {
        // Reset on every turn because the call overwrites it: in goes the buffer size, out comes
        // the name's length. After the name "ab" it would be 2, too small for a longer name next.
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        status = RegEnumValueW(key, index, name.data(), &length, nullptr, &type, nullptr, nullptr);
        // Values deleted since the count was taken make the listing end early.
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            throw ERegistryError("Cannot list the values of " + KeyName() + ": " +
                                 SystemMessage(status));
        const std::string valueName = Utf8(std::wstring_view(name.data(), length));
        if (IsString(type))
            values.Strings.push_back({valueName, {}});
        else
            values.Others.push_back({valueName, RegistryTypeName(type)});
    }
    // ReadString looks each value up again by name: one deleted meanwhile gets empty data, and one
    // changed to a non-string type makes it raise.
    for (TRegistryValue& value : values.Strings)
        value.Data = ReadString(value.Name);
    return values;
}

struct TRegistryBatch::TState {};

TRegistryBatch::TRegistryBatch(TRootKey root) : Root(root) {}

TRegistryBatch::~TRegistryBatch() = default;

void TRegistryBatch::Commit() {}

std::string UserDataFolder() {
    PWSTR appData = nullptr;
    const HRESULT found =
        SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &appData);
    const std::string base = SUCCEEDED(found) ? Utf8(appData) : std::string();
    // Windows requires this call whether or not the folder was found, and null is accepted. By now
    // base holds its own copy of the text.
    CoTaskMemFree(appData);
    if (base.empty())
        throw ERegistryError("Cannot find the user's local application data folder");
    const std::string folder = base + "\\Vantrel FMX\\";
    // An existing folder counts as success. The path returned ends with a backslash, so a file
    // name can be appended directly.
    if (!CreateDirectoryW(WidePath(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        throw ERegistryError("Cannot create the folder " + folder + ": " + LastOSErrorText());
    return folder;
}
