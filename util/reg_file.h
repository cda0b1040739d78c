#pragma once

// The registry's export text format ("Windows Registry Editor Version 5.00")
// as the native build's registry store: one file holds the keys of one root
// key. Strings and 32-bit numbers are read and written; values of any other
// type are kept as written and read back unchanged, so a rewrite loses nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

enum class TRegValueKind {
    String,       // "text"
    Dword,        // dword:0000002a
    ExpandString, // hex(2): UTF-16LE bytes, read as a string only
    Foreign       // any other hex form, kept as its raw text
};

struct TRegFileValue {
    std::string Name; // empty for the default value "@"
    TRegValueKind Kind = TRegValueKind::String;
    std::string Text; // the string of String and ExpandString
    std::uint32_t Dword = 0;
    std::string Raw; // the text after "=" of the hex forms, written back as read
};

// One key: its values in file order, found by name (letter case ignored)
// through an index, so that a key of many values is read and changed in time
// proportional to their number.
class TRegFileKey {
  public:
    explicit TRegFileKey(std::string path) : Location(std::move(path)) {}

    // Below the root key, e.g. "Software\Vantrel FMX\recompile".
    const std::string& Path() const { return Location; }
    const std::vector<TRegFileValue>& Values() const { return Entries; }

    // The named value, or nullptr; names compare ignoring letter case.
    const TRegFileValue* FindValue(std::string_view name) const;
    // Replaces the value of the same name in place, or appends it.
    void PutValue(TRegFileValue value);
    // False when there is no such value.
    bool EraseValue(std::string_view name);
    // The value's index among the key's values; nothing when it is missing.
    std::optional<std::size_t> PlaceOf(std::string_view name) const;
    // Moves the value to the index (the last place when past it); false when
    // it is missing or stands there already.
    bool MoveValue(std::string_view name, std::size_t place);

  private:
    std::string Location;
    std::vector<TRegFileValue> Entries;
    std::unordered_map<std::string, std::size_t> EntryIndex; // by name in lower case
};

class TRegFile {
  public:
    // Parses a file's bytes (UTF-8, or UTF-16LE with its byte-order mark) whose
    // keys all lie under rootName. Raises ERegistryError naming the source and
    // the line when the text is not a registry file of this root.
    static TRegFile Parse(std::string_view bytes, std::string_view rootName,
                          std::string_view sourceName);

    // The file text in UTF-8, lines ended by CR LF, for rootName. Raises
    // ERegistryError for a name or string that the format cannot carry (a line break).
    std::string Format(std::string_view rootName) const;

    // True when the key or one of its descendants is present (ancestors of a
    // stored key exist, as in the registry). Paths compare ignoring letter case.
    bool KeyExists(std::string_view path) const;
    const TRegFileKey* FindKey(std::string_view path) const;
    TRegFileKey* FindKey(std::string_view path);
    TRegFileKey& AddKey(std::string_view path); // the existing key, or a new one at the end
    // Removes the key when it holds no values and has no descendants; false
    // when it is missing or not empty.
    bool EraseEmptyKey(std::string_view path);

  private:
    std::vector<TRegFileKey> Keys;                         // in file order
    std::unordered_map<std::string, std::size_t> KeyIndex; // by path in lower case
    // Every key's path and the paths of its ancestors, in lower case.
    std::unordered_set<std::string> PresentPaths;
};
