/*
 * Gives each sandbox a key name of its own without creating the key, and on destruction deletes
 * whatever was made under that name in both roots.
 */
#include "tests/util/registry_sandbox.h"

#include <stdexcept>
#include <windows.h>

namespace {

// The sandbox's key is unique per process and per sandbox.
std::string UniqueKey() {
    // Two sandboxes made within one clock tick share process id and tick count; the counter still
    // tells them apart, as in "-1" and "-2".
    static unsigned counter = 0;
    return "Software\\Vantrel Test\\" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64()) + "-" + std::to_string(++counter);
}

void DeleteTree(HKEY root, const std::string& key, REGSAM view) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS)
        return;
    // With a null subkey this empties the opened key but leaves the key itself, which
    // RegDeleteKeyExA then removes.
    RegDeleteTreeA(handle, nullptr);
    RegCloseKey(handle);
    RegDeleteKeyExA(root, key.c_str(), view, 0);
}

} // namespace

TRegistrySandbox::TRegistrySandbox() : BaseKey(UniqueKey()) {}

TRegistrySandbox::~TRegistrySandbox() {
    DeleteTree(HKEY_CURRENT_USER, BaseKey, 0);
    DeleteTree(HKEY_LOCAL_MACHINE, BaseKey, KEY_WOW64_32KEY);
}

void TRegistrySandbox::PutBinaryValue(TRootKey root, const std::string& key,
                                      const std::string& name) {
    const HKEY rootHandle = root == TRootKey::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const REGSAM view = root == TRootKey::LocalMachine ? KEY_WOW64_32KEY : 0;
    HKEY handle;
    if (RegCreateKeyExA(rootHandle, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create " + key);
    const BYTE bytes[] = {1, 2, 3};
    const LSTATUS status = RegSetValueExA(handle, name.c_str(), 0, REG_BINARY, bytes, sizeof bytes);
    // Closed before the status is checked, so that the throw below does not leak the handle.
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot write " + name);
}
