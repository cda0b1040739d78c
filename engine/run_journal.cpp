#include "engine/run_journal.h"

#include "engine/run_log.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

const char* const VersionLine = "Vantrel FMX recompile journal 1";
const char* const Absent = "absent";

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

// Every piece between tabs, empty ones too.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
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

// Backups lie beside the journal under names that no other file there has.
std::string BackupName(std::size_t number) {
    return std::string(JournalFileName) + "." + std::to_string(number);
}

bool IsBackupName(std::string_view name) {
    const std::string prefix = std::string(JournalFileName) + ".";
    const std::string_view digits = name.substr(std::min(name.size(), prefix.size()));
    return name.starts_with(prefix) && !digits.empty() &&
           std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

std::string EntryLine(const TJournalEntry& entry) {
    if (entry.Kind == TJournalEntry::TKind::File)
        return "file\t" + Escaped(entry.Path) + "\t" +
               (entry.Backup.empty() ? std::string(Absent) : entry.Backup);
    return "value\t" + std::string(RootKeyName(entry.Root)) + "\t" + Escaped(entry.Path) + "\t" +
           Escaped(entry.Name) + "\t" + TypeName(entry.Type) + "\t" + Escaped(entry.Data);
}

TJournalEntry FileRecord(const std::string& path, std::string_view backup) {
    TJournalEntry entry;
    entry.Kind = TJournalEntry::TKind::File;
    entry.Path = path;
    entry.Backup = backup;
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

std::optional<TJournalEntry> FileEntry(const std::vector<std::string_view>& fields) {
    const std::optional<std::string> path = Unescaped(fields[1]);
    if (!path || path->empty() || (fields[2] != Absent && !IsBackupName(fields[2])))
        return std::nullopt;
    return FileRecord(*path, fields[2] == Absent ? std::string_view() : fields[2]);
}

std::optional<TJournalEntry> ValueEntry(const std::vector<std::string_view>& fields) {
    const std::optional<TRootKey> root = RootNamed(fields[1]);
    const std::optional<std::string> key = Unescaped(fields[2]);
    const std::optional<std::string> name = Unescaped(fields[3]);
    const std::optional<TRegistryDataType> type = TypeNamed(fields[4]);
    const std::optional<std::string> data = Unescaped(fields[5]);
    if (!root || !key || !name || !type || !data)
        return std::nullopt;
    std::uint32_t number = 0;
    if (*type == TRegistryDataType::Dword &&
        std::from_chars(data->data(), data->data() + data->size(), number).ptr !=
            data->data() + data->size())
        return std::nullopt;
    TJournalEntry entry = ValueRecord(*root, *key, *name);
    entry.Type = *type;
    entry.Data = *data;
    return entry;
}

std::optional<TJournalEntry> ParsedEntry(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields[0] == "file" && fields.size() == 3)
        return FileEntry(fields);
    if (fields[0] == "value" && fields.size() == 6)
        return ValueEntry(fields);
    return std::nullopt;
}

EFileError Unreadable(const std::string& source, std::size_t line) {
    return EFileError("Cannot read the journal \"" + DisplayPath(source) + "\": line " +
                      std::to_string(line) +
                      " is not a journal line. It is left as it is; restore the IDE's "
                      "packages it names by hand, then delete it.");
}

// --- Recording ---

// What an entry is about, to tell a second record of it.
std::string ItemOf(const TJournalEntry& entry) {
    if (entry.Kind == TJournalEntry::TKind::File)
        return "file\t" + entry.Path;
    return std::string("value\t") + RootKeyName(entry.Root) + "\\" + entry.Path + "\t" + entry.Name;
}

std::string ValueDisplayName(const TJournalEntry& entry) {
    return "the registry value \"" + entry.Name + "\" of " + RootKeyName(entry.Root) + "\\" +
           entry.Path;
}

// A hard link costs nothing and keeps the old bytes when the run replaces
// the file under its name; another volume needs a copy.
void MakeBackup(const std::string& path, const std::string& backup) {
    if (!LinkFile(path, backup))
        CopyFileWhole(path, backup);
}

// --- Restoring: each step may be repeated, should a roll-back be stopped too ---

std::optional<std::string> RestoreFile(const TJournalEntry& entry, const std::string& workDir) {
    const std::string& path = entry.Path;
    if (entry.Backup.empty()) {
        if (!FileExists(path))
            return std::nullopt;
        if (!RemoveFile(path))
            throw EFileError("Cannot delete file \"" + DisplayPath(path) + "\"");
        return "Removed " + DisplayPath(path) + ", which was not there before";
    }
    const std::string bytes = ReadFileBytes(workDir + entry.Backup);
    if (FileExists(path) && ReadFileBytes(path) == bytes)
        return std::nullopt;
    ReplaceFileBytes(path, bytes);
    return "Restored " + DisplayPath(path);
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
    if (keyExists && HoldsRecordedValue(registry, entry))
        return std::nullopt;
    if (!registry.OpenKey(entry.Path, true))
        throw ERegistryError("Cannot restore " + ValueDisplayName(entry));
    if (entry.Type == TRegistryDataType::Dword)
        registry.WriteDword(entry.Name, static_cast<std::uint32_t>(std::stoul(entry.Data)));
    else
        registry.WriteString(entry.Name, entry.Data);
    return "Restored " + ValueDisplayName(entry);
}

std::string Counted(int count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string CountText(const TRestoredCount& count) {
    std::string text = "(";
    text += Counted(count.Files, "file", "files");
    text += ", ";
    text += Counted(count.RegistryValues, "registry value", "registry values");
    return text + ")";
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
    return JoinLinesCrLf(lines);
}

std::vector<TJournalEntry> ParseJournal(const std::string& text, const std::string& source) {
    const std::vector<std::string_view> lines = SplitLineViews(text);
    if (lines.empty() || lines[0] != VersionLine)
        throw Unreadable(source, 1);
    std::vector<TJournalEntry> entries;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        std::optional<TJournalEntry> entry = ParsedEntry(lines[index]);
        if (!entry)
            throw Unreadable(source, index + 1);
        entries.push_back(std::move(*entry));
    }
    return entries;
}

TRunJournal::TRunJournal(std::string workDir) : WorkDir(std::move(workDir)) {
    if (FileExists(JournalPath()))
        throw Exception(
            "The journal of a stopped run is still there: " + DisplayPath(JournalPath()) +
            "; start the program again to restore the IDE's packages");
}

TRunJournal::TRunJournal(std::string workDir, std::vector<TJournalEntry> entries)
    : WorkDir(std::move(workDir)), Entries(std::move(entries)), OnDisk(true) {}

std::string TRunJournal::JournalPath() const {
    return WorkDir + JournalFileName;
}

bool TRunJournal::Knows(const TJournalEntry& entry) const {
    const std::string item = ItemOf(entry);
    return std::ranges::any_of(Entries, [&item](const TJournalEntry& known) {
        return SameTextAscii(ItemOf(known), item);
    });
}

void TRunJournal::RecordFile(const std::string& path) {
    TJournalEntry entry = FileRecord(path, {});
    if (Knows(entry))
        return;
    if (FileExists(path)) {
        entry.Backup = BackupName(Entries.size() + 1);
        if (Entries.empty())
            RemoveStaleBackups();
        MakeBackup(path, WorkDir + entry.Backup);
    }
    Add(std::move(entry));
}

void TRunJournal::RecordValue(TRootKey root, const std::string& key, const std::string& name) {
    TJournalEntry entry = ValueRecord(root, key, name);
    if (Knows(entry))
        return;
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
    }
    Add(std::move(entry));
}

void TRunJournal::Add(TJournalEntry entry) {
    std::vector<TJournalEntry> entries = Entries;
    entries.push_back(std::move(entry));
    Save(entries);
    Entries = std::move(entries);
}

void TRunJournal::Save(const std::vector<TJournalEntry>& entries) {
    ReplaceFileBytes(JournalPath(), JournalText(entries));
    FlushFolder(WorkDir);
    OnDisk = true;
}

// Those that a run stopped between its commit and their removal left.
void TRunJournal::RemoveStaleBackups() const {
    for (const FolderEntry& file : ListFolder(WorkDir, std::string(JournalFileName) + ".*"))
        if (!file.IsFolder && IsBackupName(file.Name))
            RemoveFile(WorkDir + file.Name);
}

void TRunJournal::RemoveBackups(const std::vector<TJournalEntry>& entries) const {
    for (const TJournalEntry& entry : entries)
        if (!entry.Backup.empty())
            RemoveFile(WorkDir + entry.Backup);
}

void TRunJournal::Commit() {
    if (!OnDisk)
        return;
    if (!RemoveFile(JournalPath()))
        throw EFileError("Cannot delete file \"" + DisplayPath(JournalPath()) + "\"");
    FlushFolder(WorkDir);
    RemoveBackups(Entries);
    Entries.clear();
    OnDisk = false;
}

TRestoredCount TRunJournal::RollBack() {
    TRestoredCount count;
    std::vector<std::string> logLines;
    std::vector<TJournalEntry> left; // newest first, as met
    std::vector<TJournalEntry> restored;
    std::string failures;
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry) {
        const bool isFile = entry->Kind == TJournalEntry::TKind::File;
        try {
            const std::optional<std::string> line =
                isFile ? RestoreFile(*entry, WorkDir) : RestoreValue(*entry);
            restored.push_back(*entry);
            if (!line)
                continue; // as it was already
            logLines.push_back(*line);
            ++(isFile ? count.Files : count.RegistryValues);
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
        RemoveBackups(restored);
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

std::optional<std::string> RecoverStoppedRun(const std::string& workDir) {
    const std::string path = workDir + JournalFileName;
    if (!FileExists(path))
        return std::nullopt;
    // A run under way in another program keeps its own journal.
    const TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock)
        return std::nullopt;
    TRunJournal journal(workDir, ParseJournal(ReadFileBytes(path), path));
    const std::string line = RestoredStoppedRunLine(journal.RollBack());
    WriteLog(workDir, line);
    return line;
}
