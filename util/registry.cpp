/*
 * Holds the parts of TRegistry that make no system call themselves: checking for an open key,
 * trimming paths, composing error texts and the strict listing of strings. RequireKey is the gate
 * that the backend's operations pass before using the handle. ReadStringValues builds on the
 * backend's ListStringValues and turns the first value of another type into an error.
 */
#include "util/registry.h"

#include "util/errors.h"

#include <iterator>
#include <utility>

const char* RootKeyName(TRootKey root) {
    return root == TRootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string RegistryTypeName(std::uint32_t type) {
    // The index is the Windows type number, so the order matters: 4 gives REG_DWORD, and 12, past
    // the end, gives "type 12".
    static const char* const names[] = {"REG_NONE",
                                        "REG_SZ",
                                        "REG_EXPAND_SZ",
                                        "REG_BINARY",
                                        "REG_DWORD",
                                        "REG_DWORD_BIG_ENDIAN",
                                        "REG_LINK",
                                        "REG_MULTI_SZ",
                                        "REG_RESOURCE_LIST",
                                        "REG_FULL_RESOURCE_DESCRIPTOR",
                                        "REG_RESOURCE_REQUIREMENTS_LIST",
                                        "REG_QWORD"};
    return type < std::size(names) ? names[type] : "type " + std::to_string(type);
}

const TRegistry::TOpenKey& TRegistry::RequireKey() const {
    if (!Key)
        throw ERegistryError(std::string("No registry key is open under ") + RootKeyName(Root));
    return *Key;
}

std::string TRegistry::KeyName() const {
    return KeyPath.empty() ? RootKeyName(Root) : RootKeyName(Root) + ("\\" + KeyPath);
}

std::string TRegistry::WrongTypeMessage(const std::string& name, const std::string& typeFound,
                                        const char* wanted) const {
    return "The registry value \"" + name + "\" of " + KeyName() + " holds " + typeFound +
           " data, not " + wanted;
}

std::string TRegistry::RelativeKeyPath(const std::string& path) {
    // Drops one backslash at most: \Software\X becomes Software\X.
    return path.starts_with('\\') ? path.substr(1) : path;
}

std::vector<TRegistryValue> TRegistry::ReadStringValues() const {
    TStringValues values = ListStringValues();
    if (!values.Others.empty())
        throw ERegistryError(
            WrongTypeMessage(values.Others.front().Name, values.Others.front().Data, "a string"));
    // A member of a local is not moved implicitly, so without std::move the list would be copied.
    return std::move(values.Strings);
}
