#include "engine/journal_recovery.h"

#include "engine/run_journal.h"
#include "engine/run_locks.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/path.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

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
        return "the bytes from before the run are in its backup " + QuotedPath(BackupPath(entry)) +
               since();
    if (ReadNameState(entry.Path) == entry.State)
        return "holds the bytes from before the run";
    return "changed by the run; its backup " + QuotedPath(BackupPath(entry)) + " is missing";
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
        line += QuotedPath(entry.Path) + ": ";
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

// The error for a journal that the start will not roll back: why, what it
// names and in what state, and the way out.
EFileError UntrustedJournal(const std::string& path, const std::string& why,
                            const std::vector<TJournalEntry>& named, const TJournalScope* scope) {
    std::string text = "The journal " + QuotedPath(path) + " of a stopped run " + why +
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
            throw UntrustedJournal(
                path,
                "names a backup that is missing: " + QuotedPath(BackupPath(entry)) + " of " +
                    QuotedPath(entry.Path),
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

// The journal's entries; a damaged one is refused as any other that the
// start will not roll back.
std::vector<TJournalEntry> EntriesOf(const std::string& path, const std::string& text) {
    try {
        return ParseJournal(text, path);
    } catch (const EJournalDamaged& damaged) {
        throw UntrustedJournal(path, "is damaged: " + damaged.Damage(), ReadableEntries(text),
                               nullptr);
    }
}

} // namespace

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
    std::vector<TJournalEntry> entries = EntriesOf(path, ReadFileBytes(path));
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
        return "There is no journal " + QuotedPath(path) + " to discard.";
    CheckOwnFile(path);
    const std::string text = ReadFileBytes(path);
    const TJournalScope known = scope();
    if (!force && WouldRollBack(path, text, known))
        throw Exception("The journal " + QuotedPath(path) +
                        " of a stopped run can still be rolled back: start the program without " +
                        DiscardJournalOption +
                        " to restore the IDE's packages as they were before that run. To "
                        "discard it all the same and keep the IDE as it is now, add " +
                        ForceOption + ".");
    std::string left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        left += "\r\n" + NamedItemLine(entry, &known);
    RemoveJournal(workDir);
    std::string said = "Discarded the journal " + QuotedPath(path) +
                       " of a stopped run; the IDE's packages and registry values stay as they "
                       "are now.";
    if (!left.empty())
        said += "\r\nWhat it named, as it is now:" + left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
            NameExists(BackupPath(entry)))
            said += "\r\nThe backup " + QuotedPath(BackupPath(entry)) + " of " +
                    QuotedPath(entry.Path) +
                    " is left; the next run that delivers there removes it.";
    return said;
}
