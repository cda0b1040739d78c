// The Windows registry. Under HKEY_LOCAL_MACHINE every key is opened in the
// 32-bit view (KEY_WOW64_32KEY): the IDEs are 32-bit programs that keep their
// keys there, and the 64-bit test build run under Wine must see what the 32-bit
// product sees. The flag is ignored on 32-bit Windows, which has only that view.

#include "util/errors.h"
#include "util/registry.h"

#include <cstring>
#include <optional>
#include <windows.h>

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

REGSAM Access(TRootKey root) {
    return KEY_ALL_ACCESS | (root == TRootKey::LocalMachine ? KEY_WOW64_32KEY : 0);
}

std::string SystemMessage(LSTATUS status) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(status);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    return message;
}

bool IsString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

struct TRawValue {
    DWORD Type = REG_NONE;
    std::string Data;
};

// The value's type and bytes, or nullopt when it is missing. The data may grow
// between asking for its size and reading it, so it asks again until it fits.
std::optional<TRawValue> ReadValue(HKEY key, const std::string& name, const std::string& keyName) {
    TRawValue value;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExA(key, name.c_str(), nullptr, &value.Type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.Data.resize(size);
        status = RegQueryValueExA(key, name.c_str(), nullptr, &value.Type,
                                  reinterpret_cast<BYTE*>(value.Data.data()), &size);
        if (status == ERROR_SUCCESS) {
            value.Data.resize(size);
            return value;
        }
    }
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    throw ERegistryError("Cannot read the registry value \"" + name + "\" of " + keyName + ": " +
                         SystemMessage(status));
}

// A string value's bytes without the terminating null characters.
std::string StringData(std::string data) {
    while (!data.empty() && data.back() == '\0')
        data.pop_back();
    return data;
}

} // namespace

TRegistry::TRegistry(TRootKey root) : Root(root) {}

TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
    CloseKey();
    const std::string keyPath = RelativeKeyPath(path);
    HKEY handle = nullptr;
    const LSTATUS status =
        canCreate
            ? RegCreateKeyExA(RootHandle(Root), keyPath.c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, Access(Root), nullptr, &handle, nullptr)
            : RegOpenKeyExA(RootHandle(Root), keyPath.c_str(), 0, Access(Root), &handle);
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

bool TRegistry::ValueExists(const std::string& name) const {
    return RegQueryValueExA(RequireKey().Handle, name.c_str(), nullptr, nullptr, nullptr,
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
    return StringData(std::move(value->Data));
}

void TRegistry::WriteString(const std::string& name, const std::string& data) {
    const LSTATUS status = RegSetValueExA(RequireKey().Handle, name.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()),
                                          static_cast<DWORD>(data.size() + 1));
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
    if (value->Data.size() != sizeof(DWORD))
        throw ERegistryError(WrongTypeMessage(
            name, "REG_DWORD of " + std::to_string(value->Data.size()) + " bytes", "a number"));
    DWORD number;
    std::memcpy(&number, value->Data.data(), sizeof number);
    return number;
}

void TRegistry::WriteDword(const std::string& name, std::uint32_t data) {
    const DWORD number = data;
    const LSTATUS status = RegSetValueExA(RequireKey().Handle, name.c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&number), sizeof number);
    if (status != ERROR_SUCCESS)
        throw ERegistryError("Cannot write the registry value \"" + name + "\" of " + KeyName() +
                             ": " + SystemMessage(status));
}

bool TRegistry::DeleteValue(const std::string& name) {
    return RegDeleteValueA(RequireKey().Handle, name.c_str()) == ERROR_SUCCESS;
}

std::vector<TRegistryValue> TRegistry::ReadStringValues() const {
    const HKEY key = RequireKey().Handle;
    DWORD count = 0;
    DWORD longestName = 0;
    LSTATUS status = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &count, &longestName, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        throw ERegistryError("Cannot list the values of " + KeyName() + ": " +
                             SystemMessage(status));
    // Names first, then each one's data: enumeration gives no room for data that grows.
    std::vector<TRegistryValue> values;
    std::string name(longestName + 1, '\0');
    for (DWORD index = 0; index < count; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        status = RegEnumValueA(key, index, name.data(), &length, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            throw ERegistryError("Cannot list the values of " + KeyName() + ": " +
                                 SystemMessage(status));
        if (!IsString(type))
            throw ERegistryError(
                WrongTypeMessage(name.substr(0, length), RegistryTypeName(type), "a string"));
        values.push_back({name.substr(0, length), {}});
    }
    for (TRegistryValue& value : values)
        value.Data = ReadString(value.Name);
    return values;
}

struct TRegistryBatch::TState {};

TRegistryBatch::TRegistryBatch(TRootKey root) : Root(root) {}

TRegistryBatch::~TRegistryBatch() = default;

void TRegistryBatch::Commit() {}
