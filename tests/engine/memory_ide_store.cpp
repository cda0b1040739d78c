/*
 * Answers the TIdeStore calls from two sorted maps, one of files and one of registry keys, and
 * wraps a store so that a chosen write fails. File paths serve as map keys just as given, while
 * registry paths are lowercased behind their root's name. Calls such as Stage, Rename and
 * ReadIdeFile first pass CheckFolderOf, which throws for a folder marked as linked; ReadFile and
 * the own-file calls skip it. LastIndex numbers the files, so one can be followed through staging
 * and renaming. The faulty store counts a write before passing it on, so a failed write leaves the
 * inner store untouched.
 */
#include "tests/engine/memory_ide_store.h"

#include "util/errors.h"
#include "util/path.h"
#include "util/temporary_files.h"
#include "util/text.h"

#include <algorithm>

namespace {

// Lowercasing lets lookups ignore ASCII letter case, as the registry does: "Software\BDS" and
// "SOFTWARE\bds" reach the same entry. Every access to Keys by name has to go through here.
std::string KeyName(TRootKey root, const std::string& key) {
    return std::string(RootKeyName(root)) + "\\" + LowerCaseAscii(key);
}

bool IsHousekeeping(const std::string& path) {
    const std::string name = NamePartAtAnyDelimiter(path);
    return BackupFileMaker(name) || TemporaryFileWriter(name);
}

} // namespace

// Replacing a file gives it a new index and clears its read-only mark, so NameState then reports a
// different file even when the bytes are equal.
void TMemoryIdeStore::PutFile(const std::string& path, std::string bytes) {
    Files[path] = {std::move(bytes), ++LastIndex, false};
}

void TMemoryIdeStore::PutValue(TRootKey root, const std::string& key, TNamedValue value) {
    // Must come first: ValuesOf returns null for a key that does not exist. The value is appended
    // without a look for its name, so give each name once; ReadValue finds the first of two.
    CreateKey(root, key);
    ValuesOf(root, key)->push_back(std::move(value));
}

// A file counts when its folder part equals one of ideFolders exactly, letter case included; files
// in subfolders are left out. The registry keys are taken whole, whatever folders are asked for.
TMemoryIdeStore::TState TMemoryIdeStore::State(const std::vector<std::string>& ideFolders) const {
    TState state;
    for (const auto& [path, file] : Files)
        if (!IsHousekeeping(path) &&
            std::ranges::find(ideFolders, FolderPart(path)) != ideFolders.end())
            state.Files[path] = file.Bytes;
    state.Keys = Keys;
    return state;
}

TMemoryIdeStore::TState TMemoryIdeStore::TState::WithoutEmptyKeys() const {
    // Works on a copy, so the state it is called on stays as it is.
    TState state = *this;
    // The keys in reverse order: each key's subkeys before it.
    for (auto key = state.Keys.rbegin(); key != state.Keys.rend();) {
        const auto next = std::next(key).base();
        const bool hasSubkey =
            next != state.Keys.end() && next->first.starts_with(key->first + "\\");
        // Erasing gives back the entry after the erased one. A reverse iterator made from that
        // refers to the entry before it, so the walk goes on towards the front without a skip.
        if (key->second.empty() && !hasSubkey)
            key = std::make_reverse_iterator(state.Keys.erase(std::next(key).base()));
        else
            ++key;
    }
    return state;
}

// GoogleTest finds this by argument-dependent lookup and prints both states when a comparison
// fails. A value's type is not printed, so states that differ in a type alone look the same here.
void PrintTo(const TMemoryIdeStore::TState& state, std::ostream* out) {
    for (const auto& [path, bytes] : state.Files)
        *out << "\n" << path << ": " << bytes;
    for (const auto& [key, values] : state.Keys) {
        *out << "\n[" << key << "]";
        for (const TMemoryIdeStore::TNamedValue& value : values)
            *out << "\n  " << value.Name << " = " << value.Data;
    }
}

void TMemoryIdeStore::CheckFolderOf(const std::string& path) const {
    if (Linked.contains(FolderPart(path)))
        throw EFileError("Cannot open folder \"" + FolderPart(path) + "\": it is a link");
}

void TMemoryIdeStore::OpenFolder(const std::string& folder) {
    CheckFolderOf(folder);
}

FileState TMemoryIdeStore::NameState(const std::string& path) {
    CheckFolderOf(path);
    const auto file = Files.find(path);
    if (file == Files.end())
        return {};
    // The index tells this file from another with the same bytes. It goes along through Rename and
    // PutInPlace.
    return {true, file->second.Bytes.size(), 0, 1, file->second.Index};
}

bool TMemoryIdeStore::IdeFileExists(const std::string& path) {
    CheckFolderOf(path);
    return FileExists(path);
}

std::string TMemoryIdeStore::ReadIdeFile(const std::string& path, std::uint64_t largest) {
    CheckFolderOf(path);
    return ReadRegularFile(path, largest);
}

bool TMemoryIdeStore::FileExists(const std::string& path) {
    return Files.contains(path);
}

std::string TMemoryIdeStore::ReadFile(const std::string& path) {
    const auto file = Files.find(path);
    if (file == Files.end())
        throw EFileError("Cannot open file \"" + path + "\"");
    return file->second.Bytes;
}

std::string TMemoryIdeStore::ReadRegularFile(const std::string& path, std::uint64_t largest) {
    std::string bytes = ReadFile(path);
    // A file of exactly the largest size still passes. A missing file has already thrown in
    // ReadFile.
    if (bytes.size() > largest)
        throw EFileError("\"" + path + "\" is larger than expected");
    return bytes;
}

std::string TMemoryIdeStore::ReadOwnFile(const std::string& path) {
    return ReadFile(path);
}

// Lists the files directly in the folder, in path order. The map knows no folders, so subfolders
// do not show up, and an unknown folder gives an empty list instead of an error.
std::vector<FolderEntry> TMemoryIdeStore::ListFolder(const std::string& folder,
                                                     std::string_view mask) {
    std::vector<FolderEntry> entries;
    for (const auto& [path, file] : Files)
        if (FolderPart(path) == folder && MatchesMask(NamePartAtAnyDelimiter(path), mask))
            entries.push_back({NamePartAtAnyDelimiter(path), false});
    return entries;
}

namespace {

// Holds a new file outside the map until PutInPlace, so listings and State do not see it before
// then, and dropping it changes nothing. It refers to the store's map, so the store must outlive
// it.
class TMemoryStaged final : public TIdeStore::TStaged {
  public:
    TMemoryStaged(std::map<std::string, TMemoryIdeStore::TFile>& files, std::string path,
                  std::string bytes, std::uint64_t index)
        : Files(files), Path(std::move(path)), File{std::move(bytes), index, false} {}
    FileState State() const override { return {true, File.Bytes.size(), 0, 1, File.Index}; }
    // Overwrites whatever has the path by now. The index taken at staging comes along, so State
    // before this call equals NameState after it.
    void PutInPlace() override { Files[Path] = File; }

  private:
    std::map<std::string, TMemoryIdeStore::TFile>& Files;
    std::string Path;
    TMemoryIdeStore::TFile File;
};

} // namespace

std::unique_ptr<TIdeStore::TStaged> TMemoryIdeStore::Stage(const std::string& path,
                                                           std::string_view bytes) {
    CheckFolderOf(path);
    // The bytes are copied, so the caller's view need not outlive the call. The index is used up
    // here even if the file is never put in place.
    return std::make_unique<TMemoryStaged>(Files, path, std::string(bytes), ++LastIndex);
}

void TMemoryIdeStore::ReplaceOwnFile(const std::string& path, std::string_view bytes) {
    PutFile(path, std::string(bytes));
}

void TMemoryIdeStore::Rename(const std::string& from, const std::string& to, TRenameMode mode) {
    CheckFolderOf(from);
    const auto file = Files.find(from);
    // A missing source fails in either mode; an existing target fails under NoReplace and is
    // overwritten otherwise.
    if (file == Files.end() || (mode == TRenameMode::NoReplace && Files.contains(to)))
        throw EFileError("Cannot rename \"" + from + "\" to \"" + to + "\"");
    // Copied out before the erase destroys it. Erasing first and inserting second also keeps the
    // file when both names are the same.
    TFile moved = file->second;
    Files.erase(file);
    Files[to] = std::move(moved);
}

bool TMemoryIdeStore::RemoveIdeFile(const std::string& path) {
    CheckFolderOf(path);
    return RemoveOwnFile(path);
}

// True for a missing file as well, since the file is gone either way.
bool TMemoryIdeStore::RemoveOwnFile(const std::string& path) {
    Files.erase(path);
    return true;
}

void TMemoryIdeStore::CheckNotReadOnly(const std::string& path) {
    CheckFolderOf(path);
    if (const auto file = Files.find(path); file != Files.end() && file->second.ReadOnly)
        throw EFileError("\"" + path + "\" is read-only");
}

// Takes the lowest free number for this process. The name is not reserved: a second call gives the
// same one until a file is stored under it. The folder must end in its delimiter, as the name is
// simply appended.
std::string TMemoryIdeStore::NewBackupName(const std::string& folder) {
    for (unsigned number = 0;; ++number)
        if (std::string name = BackupFileName(ThisProcess(), number);
            !Files.contains(folder + name))
            return name;
}

TLeftBackups
TMemoryIdeStore::RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) {
    TLeftBackups left;
    // ListFolder returns its own list, so erasing from Files inside the loop is fine. This
    // process's own backups stay, and kept is asked, with the full path, only about those of other
    // processes.
    for (const FolderEntry& entry : ListFolder(folder, "*"))
        if (const auto maker = BackupFileMaker(entry.Name);
            maker && *maker != ThisProcess() && !kept(folder + entry.Name)) {
            Files.erase(folder + entry.Name);
            left.Removed.push_back(folder + entry.Name);
        }
    return left;
}

void TMemoryIdeStore::CreateKey(TRootKey root, const std::string& key) {
    for (std::size_t end = key.find('\\');; end = key.find('\\', end + 1)) {
        // Creates the parents on the way: "A\B\C" makes A, then A\B, then, with end at npos, the
        // whole key. The bare operator[] adds a missing key and leaves the values of an existing
        // one alone.
        Keys[KeyName(root, key.substr(0, end))];
        if (end == std::string::npos)
            return;
    }
}

// Null means there is no such key, which differs from a key with an empty list. The pointer stays
// good while other keys come and go, as map entries do not move.
std::vector<TMemoryIdeStore::TNamedValue>* TMemoryIdeStore::ValuesOf(TRootKey root,
                                                                     const std::string& key) {
    const auto found = Keys.find(KeyName(root, key));
    return found == Keys.end() ? nullptr : &found->second;
}

bool TMemoryIdeStore::KeyExists(TRootKey root, const std::string& key) {
    return ValuesOf(root, key) != nullptr;
}

TIdeStore::TValue TMemoryIdeStore::ReadValue(TRootKey root, const std::string& key,
                                             const std::string& name) {
    const std::vector<TNamedValue>* values = ValuesOf(root, key);
    if (!values)
        return {};
    const auto value = std::ranges::find_if(
        *values, [&name](const TNamedValue& value) { return SameTextAscii(value.Name, name); });
    if (value == values->end())
        return {};
    // The last field is the value's position in its key, the same count that WriteValue takes as
    // place.
    return {value->Type, value->Data, static_cast<std::size_t>(value - values->begin())};
}

TIdeStore::TWriteResult TMemoryIdeStore::WriteValue(TRootKey root, const std::string& key,
                                                    const std::string& name, TRegistryDataType type,
                                                    const std::string& data,
                                                    std::optional<std::size_t> place) {
    CreateKey(root, key);
    std::vector<TNamedValue>& values = *ValuesOf(root, key);
    auto value = std::ranges::find_if(
        values, [&name](const TNamedValue& value) { return SameTextAscii(value.Name, name); });
    // Compared before the assignments below overwrite the old type and data. An existing value
    // keeps the spelling of its name, and a name that differs only in letter case does not count
    // as a change.
    bool changed = value == values.end() || value->Type != type || value->Data != data;
    if (value == values.end())
        value = values.insert(values.end(), {name, type, data});
    value->Type = type;
    value->Data = data;
    const auto at = static_cast<std::size_t>(value - values.begin());
    // Moves the value to the wanted position; a place past the end is ignored. With A, B, C and C
    // written at place 0, at is 2 and the order becomes C, A, B, which counts as a change even if
    // C's data is the same.
    if (place && *place != at && *place < values.size()) {
        // A copy, because the erase destroys the element and makes the iterator invalid.
        const TNamedValue moved = *value;
        values.erase(value);
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(*place), moved);
        changed = true;
    }
    return changed ? TWriteResult::Changed : TWriteResult::Unchanged;
}

// False when the key or the name is missing. A key that loses its last value stays until
// DeleteEmptyKey.
bool TMemoryIdeStore::DeleteValue(TRootKey root, const std::string& key, const std::string& name) {
    std::vector<TNamedValue>* values = ValuesOf(root, key);
    return values && std::erase_if(*values, [&name](const TNamedValue& value) {
                         return SameTextAscii(value.Name, name);
                     }) > 0;
}

bool TMemoryIdeStore::DeleteEmptyKey(TRootKey root, const std::string& key) {
    const std::string name = KeyName(root, key);
    const auto found = Keys.find(name);
    if (found == Keys.end() || !found->second.empty())
        return false;
    const auto next = std::next(found);
    if (next != Keys.end() && next->first.starts_with(name + "\\"))
        return false; // a subkey
    Keys.erase(found);
    return true;
}

// --- The faults ---

bool TFaultyIdeStore::Fails() {
    ++Count;
    // With FailAt 3 the third write fails, and with Dies set the fourth and later ones too. With
    // FailAt 0 nothing fails and the writes are merely counted.
    return FailAt > 0 && (Count == FailAt || (Dies && Count > FailAt));
}

// Counts one write per call, so a write must call it exactly once.
void TFaultyIdeStore::CheckFile(const std::string& path) {
    if (Fails())
        throw EFileError("Cannot write \"" + path + "\": there is not enough space on the disk");
}

namespace {

// Makes putting in place a write of its own, after the one counted for staging, so a run can fail
// between the two. When Check throws, the inner file is not put in place. Check holds a pointer to
// the faulty store, which must therefore outlive this object.
class TFaultyStaged final : public TIdeStore::TStaged {
  public:
    TFaultyStaged(std::unique_ptr<TIdeStore::TStaged> inner, std::function<void()> check)
        : Inner(std::move(inner)), Check(std::move(check)) {}
    FileState State() const override { return Inner->State(); }
    void PutInPlace() override {
        Check();
        Inner->PutInPlace();
    }

  private:
    std::unique_ptr<TIdeStore::TStaged> Inner;
    std::function<void()> Check;
};

} // namespace

std::unique_ptr<TIdeStore::TStaged> TFaultyIdeStore::Stage(const std::string& path,
                                                           std::string_view bytes) {
    CheckFile(path);
    return std::make_unique<TFaultyStaged>(Inner.Stage(path, bytes),
                                           [this, path] { CheckFile(path); });
}

void TFaultyIdeStore::ReplaceOwnFile(const std::string& path, std::string_view bytes) {
    CheckFile(path);
    Inner.ReplaceOwnFile(path, bytes);
}

void TFaultyIdeStore::Rename(const std::string& from, const std::string& to, TRenameMode mode) {
    CheckFile(to);
    Inner.Rename(from, to, mode);
}

// Failure comes back as false, not as an exception, and the inner store is then not asked. The
// other removals and deletions that return bool work the same way.
bool TFaultyIdeStore::RemoveIdeFile(const std::string& path) {
    return !Fails() && Inner.RemoveIdeFile(path);
}

bool TFaultyIdeStore::RemoveOwnFile(const std::string& path) {
    return !Fails() && Inner.RemoveOwnFile(path);
}

void TFaultyIdeStore::FlushFolder(const std::string& folder) {
    // Counted even though the memory store's own flush does nothing, so a run can be stopped at a
    // flush too.
    CheckFile(folder);
    Inner.FlushFolder(folder);
}

TLeftBackups
TFaultyIdeStore::RemoveLeftBackups(const std::string& folder,
                                   const std::function<bool(const std::string&)>& kept) {
    // The whole clean-up is one write, however many backups it removes. A failure is not thrown;
    // the result just names nothing as removed.
    if (Fails())
        return {};
    return Inner.RemoveLeftBackups(folder, kept);
}

TIdeStore::TWriteResult TFaultyIdeStore::WriteValue(TRootKey root, const std::string& key,
                                                    const std::string& name, TRegistryDataType type,
                                                    const std::string& data,
                                                    std::optional<std::size_t> place) {
    // One write, even where the inner store also creates the key and its parents. The error is the
    // registry's type, not the EFileError of the file calls.
    if (Fails())
        throw ERegistryError("Cannot write the registry value \"" + name + "\"");
    return Inner.WriteValue(root, key, name, type, data, place);
}

bool TFaultyIdeStore::DeleteValue(TRootKey root, const std::string& key, const std::string& name) {
    return !Fails() && Inner.DeleteValue(root, key, name);
}

bool TFaultyIdeStore::DeleteEmptyKey(TRootKey root, const std::string& key) {
    return !Fails() && Inner.DeleteEmptyKey(root, key);
}
