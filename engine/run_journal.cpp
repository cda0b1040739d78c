#include "engine/run_journal.h"

#include "engine/run_checks.h"
#include "engine/run_log.h"
#include "engine/run_plan.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs_checks.h"
#include "util/path.h"
#include "util/temporary_files.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace {

const char* const VersionLine = "Vantrel FMX recompile journal 3";
const char* const Absent = "absent";
const char* const CheckField = "check";

// --- The journal's text ---

// Tabs and line ends would break the line into fields and lines.
std::string Escaped(std::string_view field) {
    std::string text;
    for (const char c : field) {
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            text += '%';
            text += HexByte(c);
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> Unescaped(std::string_view field) {
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] != '%') {
            text += field[at];
            continue;
        }
        unsigned value = 0;
        const char* const first = field.data() + at + 1;
        if (at + 3 > field.size() || std::from_chars(first, first + 2, value, 16).ptr != first + 2)
            return std::nullopt;
        text += static_cast<char>(value);
        at += 2;
    }
    return text;
}

template <typename Number> std::optional<Number> NumberIn(std::string_view text, int base = 10) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

const char* TypeName(TRegistryDataType type) {
    return type == TRegistryDataType::String  ? "string"
           : type == TRegistryDataType::Dword ? "dword"
                                              : Absent;
}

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

// Backups that earlier versions kept beside the journal.
bool IsOldBackupName(std::string_view name) {
    const std::string prefix = std::string(JournalFileName) + ".";
    const std::string_view digits = name.substr(std::min(name.size(), prefix.size()));
    return name.starts_with(prefix) && !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

std::string StateFields(const FileState& state) {
    return std::to_string(state.Size) + "\t" + std::to_string(state.WriteTime) + "\t" +
           std::to_string(state.Volume) + "\t" + std::to_string(state.Index);
}

std::string HashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A state the run put the item in, as one field: a file's
// "<size>:<hash>:<volume>:<index>", a value's "<type>:<data>".
std::string WrittenField(TJournalEntry::TKind kind, const TWritten& written) {
    if (kind == TJournalEntry::TKind::File)
        return std::to_string(written.Size) + ":" + HashText(written.Hash) + ":" +
               std::to_string(written.Volume) + ":" + std::to_string(written.Index);
    return std::string(TypeName(written.Type)) + ":" + Escaped(written.Data);
}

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
        if (entry.Backup.empty())
            return "file\t" + Escaped(entry.Path) + "\t" + Absent + WrittenFields(entry);
        return "file\t" + Escaped(entry.Path) + "\t" + entry.Backup + "\t" +
               StateFields(entry.State) + WrittenFields(entry);
    case TJournalEntry::TKind::Key:
        return "key\t" + std::string(RootKeyName(entry.Root)) + "\t" + Escaped(entry.Path);
    case TJournalEntry::TKind::Value:
        break;
    }
    return "value\t" + std::string(RootKeyName(entry.Root)) + "\t" + Escaped(entry.Path) + "\t" +
           Escaped(entry.Name) + "\t" + TypeName(entry.Type) + "\t" + Escaped(entry.Data) + "\t" +
           (entry.Place ? std::to_string(*entry.Place) : std::string(Absent)) +
           WrittenFields(entry);
}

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
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<TRegistryDataType> type = TypeNamed(field.substr(0, colon));
    const std::optional<std::string> data = Unescaped(field.substr(colon + 1));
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

std::optional<TJournalEntry> FileEntry(const std::vector<std::string_view>& fields) {
    const std::optional<std::string> path = Unescaped(fields[1]);
    if (!path || path->empty())
        return std::nullopt;
    TJournalEntry entry = FileRecord(*path);
    if (fields[2] == Absent)
        return WithWritten(std::move(entry), fields, 3);
    if (fields.size() < 7)
        return std::nullopt;
    const auto size = NumberIn<std::uint64_t>(fields[3]);
    const auto time = NumberIn<std::int64_t>(fields[4]);
    const auto volume = NumberIn<std::uint64_t>(fields[5]);
    const auto index = NumberIn<std::uint64_t>(fields[6]);
    if (!BackupFileMaker(fields[2]) || !size || !time || !volume || !index)
        return std::nullopt;
    entry.Backup = fields[2];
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
    if (*type == TRegistryDataType::Dword && !NumberIn<std::uint32_t>(*data))
        return std::nullopt;
    TJournalEntry entry = ValueRecord(*root, *key, *name);
    entry.Type = *type;
    entry.Data = *data;
    // The old value's place among its key's values, or "absent" where the
    // store keeps no order or the value did not exist.
    if (fields[6] != Absent) {
        entry.Place = NumberIn<std::size_t>(fields[6]);
        if (!entry.Place || *type == TRegistryDataType::Missing)
            return std::nullopt;
    }
    return WithWritten(std::move(entry), fields, 7);
}

std::optional<TJournalEntry> KeyEntry(const std::vector<std::string_view>& fields) {
    const std::optional<TRootKey> root = RootNamed(fields[1]);
    const std::optional<std::string> key = Unescaped(fields[2]);
    if (!root || !key || key->empty())
        return std::nullopt;
    return KeyRecord(*root, *key);
}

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

std::string CheckLine(std::string_view checked) {
    return std::string(CheckField) + "\t" + std::to_string(checked.size()) + "\t" +
           HashText(Fnv1a64(checked));
}

// Why the text is no sound journal of this version, or nothing: its last
// line must check all the bytes before it.
std::optional<std::string> DamageOf(std::string_view text) {
    if (!text.starts_with(std::string(VersionLine) + "\r\n"))
        return "it is not a journal of this version";
    // The last line, after the line end before it (the version line's at least).
    const std::string_view body = text.substr(0, text.size() - 2);
    const std::size_t lineEnd = body.rfind("\r\n");
    const std::string_view lastLine =
        lineEnd == std::string_view::npos ? std::string_view() : body.substr(lineEnd + 2);
    if (!text.ends_with("\r\n") || !lastLine.starts_with(CheckField))
        return "its last line, which checks the rest, is missing: it was cut off";
    if (lastLine != CheckLine(text.substr(0, lineEnd + 2)))
        return "its check does not match what it holds: it was cut off or changed";
    return std::nullopt;
}

// The entry lines between the version line and the check line.
std::vector<std::string_view> EntryLines(std::string_view text) {
    std::vector<std::string_view> lines = SplitLineViews(text);
    if (!lines.empty())
        lines.erase(lines.begin());
    if (!lines.empty() && lines.back().starts_with(CheckField))
        lines.pop_back();
    return lines;
}

// --- What a journal may name ---

// A path or key as compared: backslashes only, lower case, no trailing delimiter.
std::string Compared(std::string_view path) {
    std::string text = LowerCaseAscii(path);
    std::ranges::replace(text, '/', '\\');
    while (text.ends_with('\\'))
        text.pop_back();
    return text;
}

bool IsListed(const std::vector<std::string>& list, std::string_view item) {
    const std::string compared = Compared(item);
    return std::ranges::any_of(
        list, [&](const std::string& listed) { return Compared(listed) == compared; });
}

// Keys as the registry spells them: letter case aside, exactly.
bool IsKeyListed(const std::vector<std::string>& keys, std::string_view key) {
    return std::ranges::any_of(
        keys, [key](const std::string& listed) { return SameTextAscii(listed, key); });
}

bool ClimbsUp(std::string_view path) {
    const std::string compared = "\\" + Compared(path) + "\\";
    return compared.find("\\..\\") != std::string::npos ||
           compared.find("\\.\\") != std::string::npos;
}

// The key and each of its ancestors below the root.
std::vector<std::string> KeyAndAncestors(const std::string& key) {
    std::vector<std::string> keys;
    for (std::string path = key; !path.empty(); path = FolderPart(path)) {
        while (path.ends_with('\\'))
            path.pop_back();
        if (!path.empty())
            keys.push_back(path);
    }
    return keys;
}

} // namespace

// --- Texts ---

std::unique_ptr<TFileLock> LockInstallation(const std::string& workDir) {
    TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock) {
        std::string folder = DisplayPath(workDir);
        if (folder.size() > 1 && (folder.ends_with('/') || folder.ends_with('\\')))
            folder.pop_back();
        throw EAnotherRun("Another recompile is running in " + folder + " (process " +
                          std::to_string(attempt.Holder) + ")");
    }
    return std::move(attempt.Lock);
}

std::string IdeLockPath(const Trw_SysCompilerProps& ide) {
    std::string name = "recompile " + LowerCaseAscii(ide.LibraryKey) + ".lock";
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '-';
        else if (static_cast<unsigned char>(c) < 0x20 ||
                 std::string_view(":*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return UserDataFolder() + name;
}

std::unique_ptr<TFileLock> LockIde(const std::string& lockPath, const std::string& compilerTitle) {
    TLockAttempt attempt = TryLockFile(lockPath);
    if (!attempt.Lock)
        throw EAnotherRun("Another recompile is changing " + IdeName(compilerTitle) + " (process " +
                          std::to_string(attempt.Holder) + ")");
    return std::move(attempt.Lock);
}

namespace {

std::string CountText(const TRestoredCount& count) {
    std::string text = "(";
    text += Counted(count.Files, "file", "files");
    text += ", ";
    text += Counted(count.RegistryValues, "registry value", "registry values");
    return text + ")";
}

std::string Quoted(const std::string& path) {
    return "\"" + DisplayPath(path) + "\"";
}

std::string ValueDisplayName(const TJournalEntry& entry) {
    return "the registry value \"" + entry.Name + "\" of " + RootKeyName(entry.Root) + "\\" +
           entry.Path;
}

std::string KeyDisplayName(const TJournalEntry& entry) {
    return std::string("the registry key ") + RootKeyName(entry.Root) + "\\" + entry.Path;
}

std::string BackupPath(const TJournalEntry& entry) {
    return FolderPart(entry.Path) + entry.Backup;
}

// Whether the name is there, a link included (dangling or not).
bool NameExists(const std::string& path) {
    return ReadNameState(path).Exists;
}

// What an entry is about, to tell a second record of it.
std::string ItemOf(const TJournalEntry& entry) {
    if (entry.Kind == TJournalEntry::TKind::File)
        return "file\t" + entry.Path;
    return "registry\t" + std::string(RootKeyName(entry.Root)) + "\\" + entry.Path + "\t" +
           (entry.Kind == TJournalEntry::TKind::Key ? "\t" : entry.Name);
}

// --- Restoring: each step may be repeated, should a roll-back be stopped too ---

// The old file is back under its name, from its backup or because the run
// never moved it (or a roll-back already moved it back), in its folder as
// opened; a folder that is gone (null) holds neither the file nor a backup.
std::optional<std::string> RestoreFile(const TJournalEntry& entry, const TOpenedFolder* folder) {
    const std::string& path = entry.Path;
    const std::string name = NamePartAtAnyDelimiter(path);
    if (entry.Backup.empty()) {
        if (!folder || !folder->StateOf(name).Exists)
            return std::nullopt;
        if (!folder->Remove(name))
            throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
        return "Removed " + DisplayPath(path) + ", which was not there before";
    }
    if (!folder || !folder->StateOf(entry.Backup).Exists) {
        if (folder && folder->StateOf(name) == entry.State)
            return std::nullopt;
        throw EFileError("Cannot restore \"" + DisplayPath(path) + "\": its backup " +
                         Quoted(BackupPath(entry)) + " is missing");
    }
    // Only a file whose bytes the run changed counts as restored.
    const auto isFile = [folder](const std::string& file) {
        return folder->Look(file).Kind == TNameKind::File;
    };
    const bool same = isFile(name) && isFile(entry.Backup) &&
                      folder->ReadBytes(name) == folder->ReadBytes(entry.Backup);
    folder->Rename(entry.Backup, name, TRenameMode::Replace);
    return same ? std::nullopt : std::optional("Restored " + DisplayPath(path));
}

bool HoldsRecordedValue(const TRegistry& registry, const TJournalEntry& entry) {
    if (registry.GetDataType(entry.Name) != entry.Type)
        return false;
    if (entry.Type == TRegistryDataType::Dword)
        return std::to_string(registry.ReadDword(entry.Name)) == entry.Data;
    return registry.ReadString(entry.Name) == entry.Data;
}

std::optional<std::string> RestoreValue(const TJournalEntry& entry) {
    TRegistry registry(entry.Root);
    const bool keyExists = registry.OpenKey(entry.Path, false);
    if (entry.Type == TRegistryDataType::Missing) {
        if (!keyExists || !registry.ValueExists(entry.Name))
            return std::nullopt;
        if (!registry.DeleteValue(entry.Name))
            throw ERegistryError("Cannot delete " + ValueDisplayName(entry));
        return "Deleted " + ValueDisplayName(entry) + ", which was not there before";
    }
    // The value and its place in one write of the native store.
    TRegistryBatch batch(entry.Root);
    bool restored = !keyExists || !HoldsRecordedValue(registry, entry);
    if (restored) {
        if (!registry.OpenKey(entry.Path, true))
            throw ERegistryError("Cannot restore " + ValueDisplayName(entry));
        if (entry.Type == TRegistryDataType::Dword)
            registry.WriteDword(entry.Name, static_cast<std::uint32_t>(std::stoul(entry.Data)));
        else
            registry.WriteString(entry.Name, entry.Data);
    }
    // A value that the run deleted comes back last in its key, not where it was.
    if (entry.Place && registry.MoveValue(entry.Name, *entry.Place))
        restored = true;
    batch.Commit();
    if (!restored)
        return std::nullopt;
    return "Restored " + ValueDisplayName(entry);
}

// A key the run created goes when nothing but the run's values were in it;
// one that holds anything else now is left.
std::optional<std::string> RestoreKey(const TJournalEntry& entry) {
    TRegistry registry(entry.Root);
    if (!registry.OpenKey(entry.Path, false) || !registry.DeleteEmptyKey(entry.Path))
        return std::nullopt;
    return "Deleted " + KeyDisplayName(entry) + ", which was not there before";
}

std::optional<std::string> RestoreRegistry(const TJournalEntry& entry) {
    return entry.Kind == TJournalEntry::TKind::Key ? RestoreKey(entry) : RestoreValue(entry);
}

// --- What another run changed since ---

bool WasWritten(const TJournalEntry& entry, const TWritten& now) {
    return std::ranges::find(entry.Written, now) != entry.Written.end();
}

// A file that another run replaced since has another identity, also when
// it holds the same bytes; one changed in place has other bytes.
bool FileHoldsWhatTheRunLeft(const TJournalEntry& entry) {
    const FileState now = ReadNameState(entry.Path);
    if (!now.Exists || (!entry.Backup.empty() && now == entry.State))
        return true; // absent, moved aside, or never moved
    for (const TWritten& written : entry.Written)
        if (written.Size == now.Size && written.Volume == now.Volume &&
            written.Index == now.Index) {
            // The journal's numbers only point the way: a pipe or device that
            // matches them must not hold up the start, nor a file it cannot read.
            try {
                return WasWritten(entry,
                                  WrittenFile(ReadRegularFileBytes(entry.Path, written.Size), now));
            } catch (const EFileError&) {
                return false;
            }
        }
    return false;
}

bool ValueHoldsWhatTheRunLeft(const TJournalEntry& entry) {
    TRegistry registry(entry.Root);
    TWritten now;
    if (registry.OpenKey(entry.Path, false)) {
        now.Type = registry.GetDataType(entry.Name);
        if (now.Type == TRegistryDataType::String)
            now.Data = registry.ReadString(entry.Name);
        else if (now.Type == TRegistryDataType::Dword)
            now.Data = std::to_string(registry.ReadDword(entry.Name));
        else if (now.Type != TRegistryDataType::Missing)
            return false;
    }
    return (now.Type == entry.Type && now.Data == entry.Data) || WasWritten(entry, now);
}

// Whether the item is as the stopped run left it: as before the run, or in
// a state the run put it in. A key the run created goes only when empty.
bool HoldsWhatTheRunLeft(const TJournalEntry& entry) {
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        return FileHoldsWhatTheRunLeft(entry);
    case TJournalEntry::TKind::Key:
        return true;
    case TJournalEntry::TKind::Value:
        break;
    }
    return ValueHoldsWhatTheRunLeft(entry);
}

// --- A journal that is not rolled back ---

const char* const ChangedSince = "; changed since by another program, so left as it is";

// What the file an entry names holds now, for the user who must decide.
std::string FileCondition(const TJournalEntry& entry) {
    const auto since = [&entry] { return HoldsWhatTheRunLeft(entry) ? "" : ChangedSince; };
    if (entry.Backup.empty())
        return "was not there before the run" + std::string(since());
    if (NameExists(BackupPath(entry)))
        return "the bytes from before the run are in its backup " + Quoted(BackupPath(entry)) +
               since();
    if (ReadNameState(entry.Path) == entry.State)
        return "holds the bytes from before the run";
    return "changed by the run; its backup " + Quoted(BackupPath(entry)) + " is missing";
}

std::string ValueCondition(const TJournalEntry& entry) {
    const std::string since = HoldsWhatTheRunLeft(entry) ? "" : ChangedSince;
    if (entry.Type == TRegistryDataType::Missing)
        return "was not there before the run" + since;
    return "was \"" + entry.Data + "\" before the run" + since;
}

std::string NamedItemLine(const TJournalEntry& entry, const TJournalScope* scope) {
    std::string line = "  ";
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        line += Quoted(entry.Path) + ": ";
        break;
    case TJournalEntry::TKind::Key:
        line += KeyDisplayName(entry) + ": ";
        break;
    case TJournalEntry::TKind::Value:
        line += ValueDisplayName(entry) + ": ";
        break;
    }
    if (scope && !scope->Allows(entry))
        return line + "not a file or value that a run changes; left alone";
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        return line + FileCondition(entry);
    case TJournalEntry::TKind::Key:
        return line + "created by the run";
    case TJournalEntry::TKind::Value:
        break;
    }
    return line + ValueCondition(entry);
}

// The entry lines of a journal that read as such, sound or not.
std::vector<TJournalEntry> ReadableEntries(std::string_view text) {
    std::vector<TJournalEntry> entries;
    for (const std::string_view line : EntryLines(text))
        if (std::optional<TJournalEntry> entry = ParsedEntry(line))
            entries.push_back(std::move(*entry));
    return entries;
}

// --- The journals of all installations ---

const char* const MarkerPrefix = "recompile journal ";
const std::uint64_t LargestMarker = 64 * 1024;

// The file in UserDataFolder that names an installation folder, there from
// before its journal is written until after it is removed: how a run knows
// the journals of the other installations of the library.
std::string MarkerPath(const std::string& workDir) {
    return UserDataFolder() + MarkerPrefix + HashText(Fnv1a64(Compared(workDir))) + ".txt";
}

// Whether a journal of any installation names the backup. A journal that
// cannot be read may: the backup stays. A planted marker can only keep
// backups.
bool NamedByAJournal(const std::string& backup) {
    const std::string compared = Compared(backup);
    try {
        const std::string folder = UserDataFolder();
        for (const FolderEntry& marker : ListFolder(folder, std::string(MarkerPrefix) + "*.txt")) {
            if (marker.IsFolder)
                continue;
            // Regular files only, and a marker no longer than a path: a pipe
            // or device planted there must not hold up the run.
            const std::string journal =
                ReadRegularFileBytes(folder + marker.Name, LargestMarker) + JournalFileName;
            if (!FileExists(journal))
                continue;
            for (const TJournalEntry& entry : ReadableEntries(ReadRegularFileBytes(journal)))
                if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
                    Compared(BackupPath(entry)) == compared)
                    return true;
        }
    } catch (const Exception&) {
        return true;
    }
    return false;
}

// The error for a journal that the start will not roll back: why, what it
// names and in what state, and the way out.
EFileError UntrustedJournal(const std::string& path, const std::string& why,
                            const std::vector<TJournalEntry>& named, const TJournalScope* scope) {
    std::string text = "The journal " + Quoted(path) + " of a stopped run " + why +
                       ". It is left as it is, and nothing of it was restored.";
    if (!named.empty()) {
        text += "\r\nWhat it names:";
        for (const TJournalEntry& entry : named)
            text += "\r\n" + NamedItemLine(entry, scope);
    }
    text += std::string("\r\nPut back by hand what you need, then discard the journal: start "
                        "the program with ") +
            DiscardJournalOption + ". Until then nothing else runs.";
    return EFileError(text);
}

// Refuses the journal when it names anything outside the scope, or a backup
// that is gone from a file the run did change.
void CheckTrusted(const std::string& path, const std::vector<TJournalEntry>& entries,
                  const TJournalScope& scope) {
    for (const TJournalEntry& entry : entries)
        if (!scope.Allows(entry))
            throw UntrustedJournal(
                path, "names what no run changes (" + NamedItemLine(entry, &scope).substr(2) + ")",
                entries, &scope);
    for (const TJournalEntry& entry : entries)
        if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
            !NameExists(BackupPath(entry)) && ReadNameState(entry.Path) != entry.State)
            throw UntrustedJournal(path,
                                   "names a backup that is missing: " + Quoted(BackupPath(entry)) +
                                       " of " + Quoted(entry.Path),
                                   entries, &scope);
    // Another run finished over what this one left, and its checks passed
    // on what it found: undoing any part of the stopped run could take away
    // what the other run's packages need.
    for (const TJournalEntry& entry : entries)
        if (!HoldsWhatTheRunLeft(entry))
            throw UntrustedJournal(path,
                                   "names what another program has changed since (" +
                                       NamedItemLine(entry, nullptr).substr(2) + ")",
                                   entries, &scope);
}

// Whether the start would roll the journal back.
bool WouldRollBack(const std::string& path, const std::string& text, const TJournalScope& scope) {
    try {
        CheckTrusted(path, ParseJournal(text, path), scope);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

} // namespace

std::string RestoredAfterRunLine(const TRestoredCount& count) {
    return "Restored the IDE's packages as they were before this run " + CountText(count);
}

std::string RestoredStoppedRunLine(const TRestoredCount& count) {
    return "The previous run was stopped; restored the IDE's packages as they were before it " +
           CountText(count);
}

std::string JournalText(const std::vector<TJournalEntry>& entries) {
    std::vector<std::string> lines{VersionLine};
    for (const TJournalEntry& entry : entries)
        lines.push_back(EntryLine(entry));
    const std::string checked = JoinLinesCrLf(lines);
    return checked + CheckLine(checked) + "\r\n";
}

std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source) {
    if (const std::optional<std::string> damage = DamageOf(text))
        throw UntrustedJournal(source, "is damaged: " + *damage, ReadableEntries(text), nullptr);
    std::vector<TJournalEntry> entries;
    const std::vector<std::string_view> lines = EntryLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::optional<TJournalEntry> entry = ParsedEntry(lines[index]);
        if (!entry)
            throw UntrustedJournal(
                source, "is damaged: line " + std::to_string(index + 2) + " is not a journal line",
                ReadableEntries(text), nullptr);
        entries.push_back(std::move(*entry));
    }
    return entries;
}

TWritten WrittenFile(std::string_view bytes, const FileState& state) {
    TWritten written;
    written.Size = bytes.size();
    written.Hash = Fnv1a64(bytes);
    written.Volume = state.Volume;
    written.Index = state.Index;
    return written;
}

bool TJournalScope::TIde::Allows(const TJournalEntry& entry) const {
    if (entry.Kind == TJournalEntry::TKind::File)
        return !ClimbsUp(entry.Path) && IsListed(Files, entry.Path);
    if (entry.Root != TRootKey::CurrentUser)
        return false;
    if (entry.Kind == TJournalEntry::TKind::Key)
        return IsKeyListed(CreatedKeys, entry.Path);
    if (IsKeyListed(Keys, entry.Path))
        return std::ranges::any_of(Packages, [&entry](const std::string& package) {
            return SameTextAscii(package, NamePart(entry.Name));
        });
    return std::ranges::any_of(Values, [&](const std::pair<std::string, std::string>& value) {
        return SameTextAscii(value.first, entry.Path) && SameTextAscii(value.second, entry.Name);
    });
}

bool TJournalScope::Allows(const TJournalEntry& entry) const {
    return std::ranges::any_of(Ides, [&entry](const TIde& ide) { return ide.Allows(entry); });
}

std::vector<const TJournalScope::TIde*>
TJournalScope::IdesTouched(const std::vector<TJournalEntry>& entries) const {
    std::vector<const TIde*> touched;
    for (const TIde& ide : Ides)
        if (!ide.LockPath.empty() &&
            std::ranges::any_of(entries,
                                [&ide](const TJournalEntry& entry) { return ide.Allows(entry); }))
            touched.push_back(&ide);
    // IdeLockPath spells each lock path one way.
    const auto lockPath = [](const TIde* ide) -> const std::string& { return ide->LockPath; };
    std::ranges::sort(touched, {}, lockPath);
    const auto repeated = std::ranges::unique(touched, {}, lockPath);
    touched.erase(repeated.begin(), repeated.end());
    return touched;
}

namespace {

// Each name in the folder; a folder not known names no file.
void AddFiles(std::vector<std::string>& files, const std::string& folder,
              const std::vector<std::string>& names) {
    if (Compared(folder).empty())
        return;
    for (const std::string& name : names)
        files.push_back(JoinPath(folder, name));
}

} // namespace

void AddToJournalScope(TJournalScope& scope, const std::string& compilerTitle, int compilerVersion,
                       const Trw_SysCompilerProps& ide, Platform platform,
                       const std::string& systemDir, const std::string& workDir,
                       const TIdeSettingsReader& read) {
    if (ide.LibraryKey.empty())
        return;
    TJournalScope::TIde& added = scope.Ides.emplace_back();
    added.CompilerTitle = compilerTitle;
    if (!ide.RootDir.empty())
        added.LockPath = IdeLockPath(ide);
    const TPackageFolders folders =
        ResolvePackageFolders(ide, platform, TLibraryFolders{workDir, {}}, read).Folders;
    const TPackageFileNames names = PackageFileNames(compilerVersion);
    AddFiles(added.Files, folders.BplDir, names.Bpls);
    AddFiles(added.Files, folders.DcpDir, names.Dcps);
    AddFiles(added.Files, systemDir, names.SystemBpls);
    if (!ide.RootDir.empty())
        AddFiles(added.Files, ide.RootDir + "\\Bin64", names.SystemBpls);
    added.Packages = names.Registered;
    const std::vector<std::string> libraryKeys = KeyAndAncestors(ide.LibraryKey);
    if (libraryKeys.size() < 3) // "<IDE's key>\Library\<platform>"
        return;
    const std::string& bdsKey = libraryKeys[2];
    std::vector<std::string> keys;
    for (const char* list : {"Known Packages", "Disabled Packages"})
        for (const char* edition : {"", " x64"})
            keys.push_back(bdsKey + "\\" + list + edition);
    added.Keys = keys;
    keys.push_back(ide.LibraryKey);
    for (const std::string& key : keys)
        for (const std::string& created : KeyAndAncestors(key))
            added.CreatedKeys.push_back(created);
    added.Values.emplace_back(ide.LibraryKey, "Search Path");
}

// --- The journal of a run ---

TRunJournal::TRunJournal(std::string workDir) : WorkDir(std::move(workDir)) {
    if (FileExists(JournalPath()))
        throw Exception(
            "The journal of a stopped run is still there: " + DisplayPath(JournalPath()) +
            "; start the program again to restore the IDE's packages");
}

TRunJournal::TRunJournal(std::string workDir, std::vector<TJournalEntry> entries)
    : WorkDir(std::move(workDir)), Entries(std::move(entries)), OnDisk(true) {}

const TOpenedFolder& TRunJournal::FolderOf(const std::string& folder) {
    std::unique_ptr<TOpenedFolder>& opened = Folders[Compared(folder)];
    if (!opened)
        opened = std::make_unique<TOpenedFolder>(folder);
    return *opened;
}

const TOpenedFolder* TRunJournal::ExistingFolderOf(const std::string& folder) {
    return ReadFolderIdentity(folder) ? &FolderOf(folder) : nullptr;
}

std::string TRunJournal::JournalPath() const {
    return WorkDir + JournalFileName;
}

bool TRunJournal::Knows(const TJournalEntry& entry) const {
    const std::string item = ItemOf(entry);
    return std::ranges::any_of(Entries, [&item](const TJournalEntry& known) {
        return SameTextAscii(ItemOf(known), item);
    });
}

void TRunJournal::SweepLeftBackups(const std::string& folder) {
    if (!SweptFolders.insert(Compared(folder)).second)
        return;
    // Only after a backup is found are the journals read: the run that left
    // it wrote its journal first.
    const TLeftBackups left = FolderOf(folder).RemoveLeftBackups(NamedByAJournal);
    for (const std::string& path : left.Removed)
        WriteLog(WorkDir, "Removed the backup " + DisplayPath(path) +
                              ", which an earlier run could not remove");
    for (const std::string& path : left.Kept)
        WriteLog(WorkDir, "Cannot remove the backup " + DisplayPath(path) +
                              " that an earlier run left; the next run tries again");
}

std::optional<std::string> TRunJournal::RecordFile(const std::string& path,
                                                   const TWritten& written) {
    TJournalEntry entry = FileRecord(path);
    if (Knows(entry)) {
        AddWritten(entry, written);
        return std::nullopt;
    }
    const std::string folder = FolderPart(path);
    if (Entries.empty())
        RemoveStaleBackups();
    SweepLeftBackups(folder);
    entry.State = FolderOf(folder).StateOf(NamePartAtAnyDelimiter(path));
    if (entry.State.Exists)
        entry.Backup = NewBackupName(folder);
    std::optional<std::string> backup;
    if (!entry.Backup.empty())
        backup = entry.Backup;
    entry.Written = {written};
    Add({std::move(entry)});
    return backup;
}

void TRunJournal::RecordValue(TRootKey root, const std::string& key, const std::string& name,
                              const TWritten& written) {
    TJournalEntry entry = ValueRecord(root, key, name);
    if (Knows(entry)) {
        AddWritten(entry, written);
        return;
    }
    TRegistry registry(root);
    if (registry.OpenKey(key, false)) {
        entry.Type = registry.GetDataType(name);
        if (entry.Type == TRegistryDataType::String)
            entry.Data = registry.ReadString(name);
        else if (entry.Type == TRegistryDataType::Dword)
            entry.Data = std::to_string(registry.ReadDword(name));
        else if (entry.Type != TRegistryDataType::Missing)
            throw ERegistryError("Cannot change " + ValueDisplayName(entry) +
                                 ": its type is neither a plain string nor a number, and a "
                                 "failed run could not restore it");
        entry.Place = registry.ValuePlace(name);
    }
    entry.Written = {written};
    Add({std::move(entry)});
}

void TRunJournal::RecordCreatedKeys(TRootKey root, const std::vector<std::string>& keys) {
    std::vector<TJournalEntry> added;
    for (const std::string& key : keys)
        if (TJournalEntry entry = KeyRecord(root, key); !Knows(entry))
            added.push_back(std::move(entry));
    if (!added.empty())
        Add(std::move(added));
}

void TRunJournal::Add(std::vector<TJournalEntry> added) {
    std::vector<TJournalEntry> entries = Entries;
    std::ranges::move(added, std::back_inserter(entries));
    Keep(std::move(entries));
}

// A start after a kill must know each state the run may have left the item in.
void TRunJournal::AddWritten(const TJournalEntry& item, const TWritten& written) {
    std::vector<TJournalEntry> entries = Entries;
    const std::string compared = ItemOf(item);
    const auto known = std::ranges::find_if(entries, [&compared](const TJournalEntry& entry) {
        return SameTextAscii(ItemOf(entry), compared);
    });
    if (!known->Written.empty() && known->Written.back() == written)
        return;
    known->Written.push_back(written);
    Keep(std::move(entries));
}

void TRunJournal::Keep(std::vector<TJournalEntry> entries) {
    try {
        Save(entries);
    } catch (const EFileError& error) {
        // The journal on disk is the last one written whole: it holds every change made.
        throw EFileError("Cannot write the journal " + Quoted(JournalPath()) +
                         ", so nothing more was changed: " + error.Message());
    }
    Entries = std::move(entries);
}

void TRunJournal::Save(const std::vector<TJournalEntry>& entries) {
    if (!OnDisk)
        ReplaceOwnFileBytes(MarkerPath(WorkDir), WorkDir);
    ReplaceOwnFileBytes(JournalPath(), JournalText(entries));
    FlushFolder(WorkDir);
    OnDisk = true;
}

// Those that an earlier version's run stopped between its commit and their
// removal left beside the journal.
void TRunJournal::RemoveStaleBackups() const {
    for (const FolderEntry& file : ListFolder(WorkDir, std::string(JournalFileName) + ".*"))
        if (!file.IsFolder && IsOldBackupName(file.Name))
            RemoveFile(WorkDir + file.Name);
}

void TRunJournal::RemoveBackups(const std::vector<TJournalEntry>& entries) {
    for (const TJournalEntry& entry : entries) {
        if (entry.Backup.empty())
            continue;
        bool removed = false;
        try {
            const TOpenedFolder& folder = FolderOf(FolderPart(entry.Path));
            removed = !folder.StateOf(entry.Backup).Exists || folder.Remove(entry.Backup);
        } catch (const EFileError&) {
        }
        if (!removed)
            WriteLog(WorkDir, "Cannot remove the backup " + DisplayPath(BackupPath(entry)) +
                                  "; the next run tries again");
    }
}

void TRunJournal::Commit() {
    if (!OnDisk)
        return;
    if (!RemoveFile(JournalPath()))
        throw EFileError("Cannot delete file \"" + DisplayPath(JournalPath()) + "\"");
    FlushFolder(WorkDir);
    RemoveFile(MarkerPath(WorkDir));
    RemoveBackups(Entries);
    Entries.clear();
    OnDisk = false;
}

TRestoredCount TRunJournal::RollBack() {
    TRestoredCount count;
    std::vector<std::string> logLines;
    std::vector<TJournalEntry> left; // newest first, as met
    std::string failures;
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry) {
        try {
            const std::optional<std::string> line =
                entry->Kind == TJournalEntry::TKind::File
                    ? RestoreFile(*entry, ExistingFolderOf(FolderPart(entry->Path)))
                    : RestoreRegistry(*entry);
            if (!line)
                continue; // as it was already
            logLines.push_back(*line);
            if (entry->Kind == TJournalEntry::TKind::File)
                ++count.Files;
            else if (entry->Kind == TJournalEntry::TKind::Value)
                ++count.RegistryValues;
        } catch (const Exception& error) {
            failures += (failures.empty() ? "" : "\r\n") + error.Message();
            left.push_back(*entry);
        }
    }
    std::ranges::reverse(left);
    if (left.empty()) {
        Commit();
    } else {
        Save(left);
        Entries = left;
    }
    for (const std::string& line : logLines)
        WriteLog(WorkDir, line);
    if (!failures.empty())
        throw Exception("Cannot restore the IDE's packages as they were before the run:\r\n" +
                        failures + "\r\nThe journal " + DisplayPath(JournalPath()) +
                        " keeps them; the next start tries again.");
    return count;
}

std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                             const std::function<TJournalScope()>& scope) {
    const std::string path = workDir + JournalFileName;
    if (!FileExists(path))
        return std::nullopt;
    // A run under way in another program keeps its own journal.
    const TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock)
        return std::nullopt;
    CheckOwnFile(path); // never read through a link
    std::vector<TJournalEntry> entries = ParseJournal(ReadFileBytes(path), path);
    const TJournalScope known = scope();
    // Another installation's run for one of these IDEs may be delivering
    // over the very files that the journal would put back.
    std::vector<std::unique_ptr<TFileLock>> ideLocks;
    for (const TJournalScope::TIde* ide : known.IdesTouched(entries))
        ideLocks.push_back(LockIde(ide->LockPath, ide->CompilerTitle));
    CheckTrusted(path, entries, known);
    TRunJournal journal(workDir, entries);
    // Each folder it names is opened before anything is restored: one that
    // cannot be (a link at a level) leaves the whole journal as it is.
    for (const TJournalEntry& entry : entries)
        if (entry.Kind == TJournalEntry::TKind::File) {
            try {
                journal.ExistingFolderOf(FolderPart(entry.Path));
            } catch (const EFileError& error) {
                throw UntrustedJournal(
                    path, "names a file in a folder it cannot open: " + error.Message(), entries,
                    &known);
            }
        }
    const std::string line = RestoredStoppedRunLine(journal.RollBack());
    WriteLog(workDir, line);
    return line;
}

std::string DiscardJournal(const std::string& workDir, const std::function<TJournalScope()>& scope,
                           bool force) {
    const std::string path = workDir + JournalFileName;
    const std::unique_ptr<TFileLock> lock = LockInstallation(workDir);
    if (!FileExists(path))
        return "There is no journal " + Quoted(path) + " to discard.";
    CheckOwnFile(path);
    const std::string text = ReadFileBytes(path);
    const TJournalScope known = scope();
    if (!force && WouldRollBack(path, text, known))
        throw Exception("The journal " + Quoted(path) +
                        " of a stopped run can still be rolled back: start the program without " +
                        DiscardJournalOption +
                        " to restore the IDE's packages as they were before that run. To "
                        "discard it all the same and keep the IDE as it is now, add " +
                        ForceOption + ".");
    std::string left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        left += "\r\n" + NamedItemLine(entry, &known);
    if (!RemoveFile(path))
        throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
    FlushFolder(workDir);
    RemoveFile(MarkerPath(workDir));
    std::string said = "Discarded the journal " + Quoted(path) +
                       " of a stopped run; the IDE's packages and registry values stay as they "
                       "are now.";
    if (!left.empty())
        said += "\r\nWhat it named, as it is now:" + left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
            NameExists(BackupPath(entry)))
            said += "\r\nThe backup " + Quoted(BackupPath(entry)) + " of " + Quoted(entry.Path) +
                    " is left; the next run that delivers there removes it.";
    return said;
}
