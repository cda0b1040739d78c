/*
 * Turns the run's journal entries into text and back. JournalText writes a version line, one line
 * of tab-separated fields per entry, and a last line with the size and hash of the bytes before
 * it. ParseJournal checks that frame first, then parses line by line and raises EJournalDamaged at
 * the first line it cannot read, while ReadableEntries leaves the frame unchecked and keeps
 * whatever lines parse. Fields are found by their position, so the writer and the parser of an
 * entry kind must change together.
 */
#include "engine/journal_format.h"

#include "util/path.h"
#include "util/temporary_files.h"
#include "util/text.h"

#include <charconv>
#include <utility>

namespace {

const char* const VersionLine = "Vantrel FMX recompile journal 3";
const char* const Absent = "absent";
const char* const CheckField = "check";

// Tabs and line ends would break the line into fields and lines.
std::string Escaped(std::string_view field) {
    std::string text;
    for (const char c : field) {
        // '%' is escaped as well, or Unescaped would take one in the data for the start of a code.
        // The text "a%b" followed by a tab becomes "a%25b%09".
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            text += '%';
            text += HexByte(c);
        } else {
            text += c;
        }
    }
    return text;
}

// Undoes Escaped; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] != '%') {
            text += field[at];
            continue;
        }
        unsigned value = 0;
        const char* const first = field.data() + at + 1;
        // The length is tested first, so that from_chars does not read past the field. For "a%25",
        // `at` is 1 and 1 + 3 equals the size 4, which just fits; "a%2" is refused. A stop before
        // the second digit, as in "%2x", is refused too.
        if (at + 3 > field.size() || std::from_chars(first, first + 2, value, 16).ptr != first + 2)
            return std::nullopt;
        text += static_cast<char>(value);
        at += 2;
    }
    return text;
}

// The whole text must be the number: an empty field, "12x" or a number too large for the type
// gives nothing.
template <typename Number> std::optional<Number> NumberIn(std::string_view text, int base = 10) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

// A type other than String or Dword is written as "absent", the same word as for a missing value.
const char* TypeName(TRegistryDataType type) {
    return type == TRegistryDataType::String  ? "string"
           : type == TRegistryDataType::Dword ? "dword"
                                              : Absent;
}

// Compares with what TypeName writes, so the two directions cannot drift apart.
std::optional<TRegistryDataType> TypeNamed(std::string_view name) {
    for (const TRegistryDataType type :
         {TRegistryDataType::String, TRegistryDataType::Dword, TRegistryDataType::Missing})
        if (name == TypeName(type))
            return type;
    return std::nullopt;
}

std::optional<TRootKey> RootNamed(std::string_view name) {
    for (const TRootKey root : {TRootKey::CurrentUser, TRootKey::LocalMachine})
        if (name == RootKeyName(root))
            return root;
    return std::nullopt;
}

// Four fields, in the order in which FileEntry reads them back from its fields 3 to 6.
std::string StateFields(const FileState& state) {
    return std::to_string(state.Size) + "\t" + std::to_string(state.WriteTime) + "\t" +
           std::to_string(state.Volume) + "\t" + std::to_string(state.Index);
}

// A state the run put the item in, as one field: a file's
// "<size>:<hash>:<volume>:<index>", a value's "<type>:<data>".
std::string WrittenField(TJournalEntry::TKind kind, const TWritten& written) {
    if (kind == TJournalEntry::TKind::File)
        return std::to_string(written.Size) + ":" + Hex64(written.Hash) + ":" +
               std::to_string(written.Volume) + ":" + std::to_string(written.Index);
    return std::string(TypeName(written.Type)) + ":" + Escaped(written.Data);
}

// Each state brings its own leading tab, so the result is appended straight to a line, and an
// entry without states adds nothing.
std::string WrittenFields(const TJournalEntry& entry) {
    std::string text;
    for (const TWritten& written : entry.Written) {
        text += '\t';
        text += WrittenField(entry.Kind, written);
    }
    return text;
}

std::string EntryLine(const TJournalEntry& entry) {
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        // An empty Backup means that no old file was moved aside, so there is no old state to
        // write and the written states follow "absent" directly.
        if (entry.Backup.empty())
            return "file\t" + Escaped(entry.Path) + "\t" + Absent + WrittenFields(entry);
        // The backup name goes in unescaped; FileEntry accepts only a name that BackupFileMaker
        // recognises.
        return "file\t" + Escaped(entry.Path) + "\t" + entry.Backup + "\t" +
               StateFields(entry.State) + WrittenFields(entry);
    case TJournalEntry::TKind::Key:
        return "key\t" + std::string(RootKeyName(entry.Root)) + "\t" + Escaped(entry.Path);
    case TJournalEntry::TKind::Value:
        break;
    }
    // Seven fields come before the written states: the kind, root, key, name, type, data and
    // place.
    return "value\t" + std::string(RootKeyName(entry.Root)) + "\t" + Escaped(entry.Path) + "\t" +
           Escaped(entry.Name) + "\t" + TypeName(entry.Type) + "\t" + Escaped(entry.Data) + "\t" +
           (entry.Place ? std::to_string(*entry.Place) : std::string(Absent)) +
           WrittenFields(entry);
}

// The hash must have its full 16 digits. The field "5:00000000000000ff:1:2" gives Size 5, Hash
// 255, Volume 1 and Index 2.
std::optional<TWritten> ParsedWrittenFile(std::string_view field) {
    const std::vector<std::string_view> parts = SplitAt(field, ':');
    if (parts.size() != 4 || parts[1].size() != 16)
        return std::nullopt;
    const auto size = NumberIn<std::uint64_t>(parts[0]);
    const auto hash = NumberIn<std::uint64_t>(parts[1], 16);
    const auto volume = NumberIn<std::uint64_t>(parts[2]);
    const auto index = NumberIn<std::uint64_t>(parts[3]);
    if (!size || !hash || !volume || !index)
        return std::nullopt;
    TWritten written;
    written.Size = *size;
    written.Hash = *hash;
    written.Volume = *volume;
    written.Index = *index;
    return written;
}

std::optional<TWritten> ParsedWrittenValue(std::string_view field) {
    // Split at the first colon only, because the data may hold more of them: "string:C:\Lib" is a
    // string with the data "C:\Lib".
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<TRegistryDataType> type = TypeNamed(field.substr(0, colon));
    const std::optional<std::string> data = Unescaped(field.substr(colon + 1));
    // A written state is a string or an absent value, as TIdeChanges writes strings and deletes
    // values but writes no numbers. An absent value that carries data contradicts itself, so it is
    // refused as well.
    if (!type || *type == TRegistryDataType::Dword || !data ||
        (*type == TRegistryDataType::Missing && !data->empty()))
        return std::nullopt;
    TWritten written;
    written.Type = *type;
    written.Data = *data;
    return written;
}

// The fields from `first` on are the states the run put the entry's item in.
std::optional<TJournalEntry>
WithWritten(TJournalEntry entry, const std::vector<std::string_view>& fields, std::size_t first) {
    // One bad state rejects the whole entry, so that the list is not silently shorter than what
    // was recorded.
    for (std::size_t at = first; at < fields.size(); ++at) {
        const std::optional<TWritten> written = entry.Kind == TJournalEntry::TKind::File
                                                    ? ParsedWrittenFile(fields[at])
                                                    : ParsedWrittenValue(fields[at]);
        if (!written)
            return std::nullopt;
        entry.Written.push_back(*written);
    }
    return entry;
}

// Relies on ParsedEntry for at least three fields; the longer form with a backup is counted
// further down.
std::optional<TJournalEntry> FileEntry(const std::vector<std::string_view>& fields) {
    const std::optional<std::string> path = Unescaped(fields[1]);
    if (!path || path->empty())
        return std::nullopt;
    TJournalEntry entry = FileRecord(*path);
    if (fields[2] == Absent)
        return WithWritten(std::move(entry), fields, 3);
    // With a backup, the kind, path, backup name and four state fields make seven; the written
    // states start after them.
    if (fields.size() < 7)
        return std::nullopt;
    const auto size = NumberIn<std::uint64_t>(fields[3]);
    const auto time = NumberIn<std::int64_t>(fields[4]);
    const auto volume = NumberIn<std::uint64_t>(fields[5]);
    const auto index = NumberIn<std::uint64_t>(fields[6]);
    // BackupPath joins this name to the target's folder, so a field that is no backup name must
    // not get through.
    if (!BackupFileMaker(fields[2]) || !size || !time || !volume || !index)
        return std::nullopt;
    entry.Backup = fields[2];
    // The leading true marks the old file as existing, which a recorded backup implies.
    entry.State = {true, *size, *time, *volume, *index};
    return WithWritten(std::move(entry), fields, 7);
}

std::optional<TJournalEntry> ValueEntry(const std::vector<std::string_view>& fields) {
    const std::optional<TRootKey> root = RootNamed(fields[1]);
    const std::optional<std::string> key = Unescaped(fields[2]);
    const std::optional<std::string> name = Unescaped(fields[3]);
    const std::optional<TRegistryDataType> type = TypeNamed(fields[4]);
    const std::optional<std::string> data = Unescaped(fields[5]);
    if (!root || !key || !name || !type || !data)
        return std::nullopt;
    // The text must fit 32 bits, because the store turns it back into a Dword when it writes the
    // value.
    if (*type == TRegistryDataType::Dword && !NumberIn<std::uint32_t>(*data))
        return std::nullopt;
    TJournalEntry entry = ValueRecord(*root, *key, *name);
    entry.Type = *type;
    entry.Data = *data;
    // The old value's place among its key's values, or "absent" where the
    // store keeps no order or the value did not exist.
    if (fields[6] != Absent) {
        entry.Place = NumberIn<std::size_t>(fields[6]);
        // A place that is no number is refused, and so is a place for a value that did not exist.
        if (!entry.Place || *type == TRegistryDataType::Missing)
            return std::nullopt;
    }
    return WithWritten(std::move(entry), fields, 7);
}

std::optional<TJournalEntry> KeyEntry(const std::vector<std::string_view>& fields) {
    const std::optional<TRootKey> root = RootNamed(fields[1]);
    const std::optional<std::string> key = Unescaped(fields[2]);
    // An empty path would mean the root itself, which is no key that a run creates.
    if (!root || !key || key->empty())
        return std::nullopt;
    return KeyRecord(*root, *key);
}

// The field counts are settled here, so that the functions for each kind can index their fixed
// fields. Files and values may have more fields for their written states; a key has none, so its
// count must be exact.
std::optional<TJournalEntry> ParsedEntry(std::string_view line) {
    const std::vector<std::string_view> fields = SplitAt(line, '\t');
    if (fields[0] == "file" && fields.size() >= 3)
        return FileEntry(fields);
    if (fields[0] == "value" && fields.size() >= 7)
        return ValueEntry(fields);
    if (fields[0] == "key" && fields.size() == 3)
        return KeyEntry(fields);
    return std::nullopt;
}

// Used both to write the line and to check it, so DamageOf can compare whole lines without parsing
// the size or the hash.
std::string CheckLine(std::string_view checked) {
    return std::string(CheckField) + "\t" + std::to_string(checked.size()) + "\t" +
           Hex64(Fnv1a64(checked));
}

// Why the text is no sound journal of this version, or nothing: its last
// line must check all the bytes before it.
std::optional<std::string> DamageOf(std::string_view text) {
    // Tested first: a text of another version may be laid out differently, and calling it cut off
    // would mislead.
    if (!text.starts_with(std::string(VersionLine) + "\r\n"))
        return "it is not a journal of this version";
    // The last line, after the line end before it (the version line's at least).
    const std::string_view body = text.substr(0, text.size() - 2);
    const std::size_t lineEnd = body.rfind("\r\n");
    const std::string_view lastLine =
        lineEnd == std::string_view::npos ? std::string_view() : body.substr(lineEnd + 2);
    // A text that holds just the version line has no earlier line end, so `lastLine` is empty and
    // it is reported as cut off here.
    if (!text.ends_with("\r\n") || !lastLine.starts_with(CheckField))
        return "its last line, which checks the rest, is missing: it was cut off";
    // The checked part runs through the line end before the last line (lineEnd + 2), exactly the
    // bytes that JournalText passed to CheckLine.
    if (lastLine != CheckLine(text.substr(0, lineEnd + 2)))
        return "its check does not match what it holds: it was cut off or changed";
    return std::nullopt;
}

// The entry lines between the version line and the check line.
std::vector<std::string_view> EntryLines(std::string_view text) {
    std::vector<std::string_view> lines = SplitLineViews(text);
    if (!lines.empty())
        lines.erase(lines.begin());
    // The check line is dropped only if it is there, since ReadableEntries also comes here with
    // texts that were cut off.
    if (!lines.empty() && lines.back().starts_with(CheckField))
        lines.pop_back();
    return lines;
}

} // namespace

TJournalEntry FileRecord(const std::string& path) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::File;
    entry.Path = path;
    return entry;
}

// A value recorded as absent.
TJournalEntry ValueRecord(TRootKey root, const std::string& key, const std::string& name) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::Value;
    entry.Root = root;
    entry.Path = key;
    entry.Name = name;
    return entry;
}

TJournalEntry KeyRecord(TRootKey root, const std::string& key) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::Key;
    entry.Root = root;
    entry.Path = key;
    return entry;
}

// The backup lies in the same folder as the file, so its bare name is enough in the journal and a
// rename within one folder brings it back.
std::string BackupPath(const TJournalEntry& entry) {
    return FolderPart(entry.Path) + entry.Backup;
}

std::string ValueDisplayName(const TJournalEntry& entry) {
    return "the registry value \"" + entry.Name + "\" of " + RootKeyName(entry.Root) + "\\" +
           entry.Path;
}

std::string KeyDisplayName(const TJournalEntry& entry) {
    return std::string("the registry key ") + RootKeyName(entry.Root) + "\\" + entry.Path;
}

// Size and hash come from the bytes, volume and index from the state of the staged file, which
// keeps its identity when put in place. The write time is left out.
TWritten WrittenFile(std::string_view bytes, const FileState& state) {
    TWritten written;
    written.Size = bytes.size();
    written.Hash = Fnv1a64(bytes);
    written.Volume = state.Volume;
    written.Index = state.Index;
    return written;
}

// The base class is built before the member Why, so `damage` is still whole for the message when
// it is moved afterwards.
EJournalDamaged::EJournalDamaged(const std::string& source, std::string damage)
    : EFileError("The journal " + QuotedPath(source) + " is damaged: " + damage),
      Why(std::move(damage)) {}

std::string JournalText(const std::vector<TJournalEntry>& entries) {
    std::vector<std::string> lines{VersionLine};
    for (const TJournalEntry& entry : entries)
        lines.push_back(EntryLine(entry));
    // The version line is checked too, so `checked` must hold it and end with a line end, as
    // DamageOf expects.
    const std::string checked = JoinLinesCrLf(lines);
    return checked + CheckLine(checked) + "\r\n";
}

std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source) {
    // The frame is checked before any line is parsed, so a cut-off journal is reported as such and
    // not as a bad line.
    if (const std::optional<std::string> damage = DamageOf(text))
        throw EJournalDamaged(source, *damage);
    std::vector<TJournalEntry> entries;
    const std::vector<std::string_view> lines = EntryLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::optional<TJournalEntry> entry = ParsedEntry(lines[index]);
        if (!entry)
            throw EJournalDamaged(source,
                                  "line " + std::to_string(index + 2) + " is not a journal line");
        entries.push_back(std::move(*entry));
    }
    return entries;
}

// Lines that do not parse are passed over without a word, so the result may hold fewer entries
// than were recorded; ParseJournal is the one to use where each entry counts.
std::vector<TJournalEntry> ReadableEntries(std::string_view text) {
    std::vector<TJournalEntry> entries;
    for (const std::string_view line : EntryLines(text))
        if (std::optional<TJournalEntry> entry = ParsedEntry(line))
            entries.push_back(std::move(*entry));
    return entries;
}
