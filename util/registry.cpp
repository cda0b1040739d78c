#include "util/registry.h"

#include "util/errors.h"

const char* RootKeyName(TRootKey root) {
    return root == TRootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

const TRegistry::TOpenKey& TRegistry::RequireKey() const {
    if (!Key)
        throw ERegistryError(std::string("No registry key is open under ") + RootKeyName(Root));
    return *Key;
}

std::string TRegistry::KeyName() const {
    return KeyPath.empty() ? RootKeyName(Root) : RootKeyName(Root) + ("\\" + KeyPath);
}

std::string TRegistry::RelativeKeyPath(const std::string& path) {
    return path.starts_with('\\') ? path.substr(1) : path;
}
