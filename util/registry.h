#pragma once

// The registry as the wizard sees it: keys under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE holding string (REG_SZ) and 32-bit number (REG_DWORD)
// values. The Windows build works on the Windows registry; the native build on
// a file store in the registry's export format, one file per root key.
// Failures of the store raise ERegistryError naming the key or value.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class TRootKey { CurrentUser, LocalMachine };

// The folder of the program's files per user that go with its settings,
// created when missing: on Windows "Vantrel FMX" in the user's local
// application data, natively the folder of the registry files. Raises
// ERegistryError when it cannot be found or created.
std::string UserDataFolder();

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const char* RootKeyName(TRootKey root);

// The name Windows gives a value type by its number ("REG_SZ", "REG_BINARY",
// ...), or "type <number>" for one it does not name.
std::string RegistryTypeName(std::uint32_t type);

// The kind of data a value holds; Missing when there is no such value.
enum class TRegistryDataType { Missing, String, ExpandString, Dword, Other };

struct TRegistryValue {
    std::string Name; // empty for the key's default value
    std::string Data;
};

// A key's values split by their type, each part in listing order.
struct TStringValues {
    std::vector<TRegistryValue> Strings; // plain and expandable strings, with their data
    // Every other value: its name, and its type's name (RegistryTypeName) as Data.
    std::vector<TRegistryValue> Others;
};

// One root key with at most one open key. Keys are opened asking for full access.
class TRegistry {
  public:
    explicit TRegistry(TRootKey root);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens a key by its path from the root ("Software\Vantrel FMX\recompile";
    // a leading backslash is allowed), closing the key open before. With
    // canCreate, a missing key and its missing parents are created. False when
    // the key is missing, or cannot be opened or created.
    bool OpenKey(const std::string& path, bool canCreate);
    void CloseKey();
    // Deletes the key (a path as OpenKey takes) when it holds no values and
    // no subkeys, closing the open key; false when it is missing, not empty
    // or cannot be deleted.
    bool DeleteEmptyKey(const std::string& path);

    // The operations below need an open key; without one they raise ERegistryError.

    bool ValueExists(const std::string& name) const;
    TRegistryDataType GetDataType(const std::string& name) const;
    // A plain or expandable string, unexpanded; empty when the value is missing.
    // Raises ERegistryError when the value holds another type.
    std::string ReadString(const std::string& name) const;
    void WriteString(const std::string& name, const std::string& data);
    // 0 when the value is missing; raises ERegistryError when it holds another type.
    std::uint32_t ReadDword(const std::string& name) const;
    void WriteDword(const std::string& name, std::uint32_t data);
    // False when the value could not be deleted (missing, or access denied).
    bool DeleteValue(const std::string& name);
    // Where the value stands among the key's values, for putting a deleted
    // value back where it was (MoveValue): its index in the native store;
    // nothing when it is missing, and on Windows, whose registry keeps no
    // order that a program sets.
    std::optional<std::size_t> ValuePlace(const std::string& name) const;
    // Moves the value to the index (ValuePlace; the last place when past
    // it). False when nothing moved: the value is missing or there already,
    // and always on Windows.
    bool MoveValue(const std::string& name, std::size_t place);
    // Every value of the open key with its string data, in listing order. A
    // value that is neither a plain nor an expandable string makes the whole
    // listing fail with ERegistryError.
    std::vector<TRegistryValue> ReadStringValues() const;
    // Every value of the open key, the strings with their data apart from
    // the values of other types, which a list of strings may pass over.
    TStringValues ListStringValues() const;

  private:
    struct TOpenKey; // the backend's handle of the open key
    TRootKey Root;
    std::string KeyPath; // of the open key, below the root
    std::unique_ptr<TOpenKey> Key;

    const TOpenKey& RequireKey() const;
    // The path without its leading backslash.
    static std::string RelativeKeyPath(const std::string& path);
    // The open key's full name for messages, e.g. "HKEY_CURRENT_USER\Software\X".
    std::string KeyName() const;
    // The error text for a value of the open key that holds another type than
    // the one wanted, naming the value, the key and the type found.
    std::string WrongTypeMessage(const std::string& name, const std::string& typeFound,
                                 const char* wanted) const;
};

// Gathers the changes that this thread makes to one root key while it lives,
// so that a record of many values costs one rewrite of the native store:
// from its first use, the store stays locked against other programs and is
// changed in memory; Commit writes it. Changes not committed are dropped
// (the caller has met an error). A batch opened inside another one of the
// same root key joins it. The Windows registry writes each change at once;
// there a batch does nothing.
class TRegistryBatch {
  public:
    explicit TRegistryBatch(TRootKey root);
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;

    // Writes the changes. Raises ERegistryError when the store cannot be written.
    void Commit();

  private:
    struct TState; // the backend's gathered changes; none for a joining batch
    TRootKey Root;
    std::unique_ptr<TState> State;
};
