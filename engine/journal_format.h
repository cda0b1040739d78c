#pragma once

#include "util/errors.h"
#include "util/fs.h"
#include "util/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The journal's entries and their text: a version line, one line per entry,
// its fields separated by tabs, and a last line with the length and the
// FNV-1a hash of all before it.

// What a run put in an item's place, so that a later start can tell it from
// what another run put there since: a file's size, FNV-1a hash and identity
// (the file the run renamed in keeps it), or a value's type and data.
struct TWritten {
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    TRegistryDataType Type = TRegistryDataType::Missing; // String or Missing (deleted)
    std::string Data;

    bool operator==(const TWritten&) const = default;
};

// What a run puts in a file's place: the bytes and the state of the file
// that holds them.
TWritten WrittenFile(std::string_view bytes, const FileState& state);

// One recorded item: a file with the name of its backup in the file's own
// folder (empty when the file was absent) and the state the file had; a
// registry value with its old type and data; or a key the run created. A
// file or value also holds each state the run put it in, oldest first: the
// newest is recorded before it is made.
struct TJournalEntry {
    enum class TKind { File, Value, Key };
    TKind Kind = TKind::File;
    std::string Path; // the file, or the key below its root
    std::string Backup;
    FileState State;
    TRootKey Root = TRootKey::CurrentUser;
    std::string Name;
    TRegistryDataType Type = TRegistryDataType::Missing; // String, Dword or Missing
    std::string Data;                                    // a Dword as its decimal number
    // The old value's place among its key's values (TRegistry::ValuePlace),
    // where a roll-back puts it back; nothing where the store keeps no order.
    std::optional<std::size_t> Place;
    std::vector<TWritten> Written;

    bool operator==(const TJournalEntry&) const = default;
};

// The entries of each kind, the value recorded as absent.
TJournalEntry FileRecord(const std::string& path);
TJournalEntry ValueRecord(TRootKey root, const std::string& key, const std::string& name);
TJournalEntry KeyRecord(TRootKey root, const std::string& key);

// Where a file entry's backup is: beside the file.
std::string BackupPath(const TJournalEntry& entry);
// How messages and the run log name a value's or a key's entry.
std::string ValueDisplayName(const TJournalEntry& entry);
std::string KeyDisplayName(const TJournalEntry& entry);

// A journal text that is cut off, changed, or not of this version; Damage()
// says how, e.g. "line 3 is not a journal line".
class EJournalDamaged : public EFileError {
  public:
    EJournalDamaged(const std::string& source, std::string damage);
    const std::string& Damage() const { return Why; }

  private:
    std::string Why;
};

std::string JournalText(const std::vector<TJournalEntry>& entries);
// Raises EJournalDamaged naming `source` for a text that is no sound journal.
std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source);
// The entry lines of a journal that read as such, sound or not: what a
// damaged journal still tells. Raises nothing.
std::vector<TJournalEntry> ReadableEntries(std::string_view text);
