#include "engine/journal_recovery.h"

#include "engine/run_journal.h"
#include "engine/run_locks.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/file_lock.h"
#include "util/fs.h"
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
bool FileHoldsWhatTheRunLeft(const TJournalEntry& entry, TIdeStore& store) {
    const FileState now = store.NameState(entry.Path);
    if (!now.Exists || (!entry.Backup.empty() && now == entry.State))
        return true; // absent, moved aside, or never moved
    for (const TWritten& written : entry.Written)
        if (written.Size == now.Size && written.Volume == now.Volume &&
            written.Index == now.Index) {
            // The journal's numbers only point the way: a pipe or device that
            // matches them must not hold up the start, nor a file it cannot read.
            try {
                return WasWritten(entry,
                                  WrittenFile(store.ReadIdeFile(entry.Path, written.Size), now));
            } catch (const EFileError&) {
                return false;
            }
        }
    return false;
}

bool ValueHoldsWhatTheRunLeft(const TJournalEntry& entry, TIdeStore& store) {
    const TIdeStore::TValue value = store.ReadValue(entry.Root, entry.Path, entry.Name);
    if (value.Type != TRegistryDataType::String && value.Type != TRegistryDataType::Dword &&
        value.Type != TRegistryDataType::Missing)
        return false;
    TWritten now;
    now.Type = value.Type;
    now.Data = value.Data;
    return (now.Type == entry.Type && now.Data == entry.Data) || WasWritten(entry, now);
}

// Whether the item is as the stopped run left it: as before the run, or in
// a state the run put it in. A key the run created goes only when empty.
bool HoldsWhatTheRunLeft(const TJournalEntry& entry, TIdeStore& store) {
    switch (entry.Kind) {
    case TJournalEntry::TKind::File:
        return FileHoldsWhatTheRunLeft(entry, store);
    case TJournalEntry::TKind::Key:
        return true;
    case TJournalEntry::TKind::Value:
        break;
    }
    return ValueHoldsWhatTheRunLeft(entry, store);
}

// --- A journal that is not rolled back ---

// False also when its folder cannot be opened.
bool BackupThere(const TJournalEntry& entry, TIdeStore& store) {
    try {
        return store.NameState(BackupPath(entry)).Exists;
    } catch (const EFileError&) {
        return false;
    }
}

const char* const ChangedSince = "; changed since by another program, so left as it is";

// What the file an entry names holds now, for the user who must decide.
std::string FileCondition(const TJournalEntry& entry, TIdeStore& store) {
    const auto since = [&] { return HoldsWhatTheRunLeft(entry, store) ? "" : ChangedSince; };
    if (entry.Backup.empty())
        return "was not there before the run" + std::string(since());
    if (store.NameState(BackupPath(entry)).Exists)
        return "the bytes from before the run are in its backup " + QuotedPath(BackupPath(entry)) +
               since();
    if (store.NameState(entry.Path) == entry.State)
        return "holds the bytes from before the run";
    return "changed by the run; its backup " + QuotedPath(BackupPath(entry)) + " is missing";
}

std::string ValueCondition(const TJournalEntry& entry, TIdeStore& store) {
    const std::string since = HoldsWhatTheRunLeft(entry, store) ? "" : ChangedSince;
    if (entry.Type == TRegistryDataType::Missing)
        return "was not there before the run" + since;
    return "was \"" + entry.Data + "\" before the run" + since;
}

std::string NamedItemLine(const TJournalEntry& entry, const TJournalScope* scope,
                          TIdeStore& store) {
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
        try {
            return line + FileCondition(entry, store);
        } catch (const EFileError&) {
            return line + "in a folder that cannot be opened; left alone";
        }
    case TJournalEntry::TKind::Key:
        return line + "created by the run";
    case TJournalEntry::TKind::Value:
        break;
    }
    return line + ValueCondition(entry, store);
}

// The error for a journal that the start will not roll back: why, what it
// names and in what state, and the way out.
EFileError UntrustedJournal(const std::string& path, const std::string& why,
                            const std::vector<TJournalEntry>& named, const TJournalScope* scope,
                            TIdeStore& store) {
    std::string text = "The journal " + QuotedPath(path) + " of a stopped run " + why +
                       ". It is left as it is, and nothing of it was restored.";
    if (!named.empty()) {
        text += "\r\nWhat it names:";
        for (const TJournalEntry& entry : named)
            text += "\r\n" + NamedItemLine(entry, scope, store);
    }
    text += std::string("\r\nPut back by hand what you need, then discard the journal: start "
                        "the program with ") +
            DiscardJournalOption + ". Until then nothing else runs.";
    return EFileError(text);
}

// Refuses the journal when it names anything outside the scope, or a backup
// that is gone from a file the run did change.
void CheckTrusted(const std::string& path, const std::vector<TJournalEntry>& entries,
                  const TJournalScope& scope, TIdeStore& store) {
    for (const TJournalEntry& entry : entries)
        if (!scope.Allows(entry))
            throw UntrustedJournal(path,
                                   "names what no run changes (" +
                                       NamedItemLine(entry, &scope, store).substr(2) + ")",
                                   entries, &scope, store);
    // Each folder it names is opened before anything is read or restored:
    // one that cannot be (a link at a level) leaves the whole journal as it is.
    for (const TJournalEntry& entry : entries)
        if (entry.Kind == TJournalEntry::TKind::File) {
            try {
                store.OpenFolder(FolderPart(entry.Path));
            } catch (const EFileError& error) {
                throw UntrustedJournal(
                    path, "names a file in a folder it cannot open: " + error.Message(), entries,
                    &scope, store);
            }
        }
    for (const TJournalEntry& entry : entries)
        if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
            !store.NameState(BackupPath(entry)).Exists &&
            store.NameState(entry.Path) != entry.State)
            throw UntrustedJournal(
                path,
                "names a backup that is missing: " + QuotedPath(BackupPath(entry)) + " of " +
                    QuotedPath(entry.Path),
                entries, &scope, store);
    // Another run finished over what this one left, and its checks passed
    // on what it found: undoing any part of the stopped run could take away
    // what the other run's packages need.
    for (const TJournalEntry& entry : entries)
        if (!HoldsWhatTheRunLeft(entry, store))
            throw UntrustedJournal(path,
                                   "names what another program has changed since (" +
                                       NamedItemLine(entry, nullptr, store).substr(2) + ")",
                                   entries, &scope, store);
}

// Whether the start would roll the journal back.
bool WouldRollBack(const std::string& path, const std::string& text, const TJournalScope& scope,
                   TIdeStore& store) {
    try {
        CheckTrusted(path, ParseJournal(text, path), scope, store);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

// The journal's entries; a damaged one is refused as any other that the
// start will not roll back.
std::vector<TJournalEntry> EntriesOf(const std::string& path, const std::string& text,
                                     TIdeStore& store) {
    try {
        return ParseJournal(text, path);
    } catch (const EJournalDamaged& damaged) {
        throw UntrustedJournal(path, "is damaged: " + damaged.Damage(), ReadableEntries(text),
                               nullptr, store);
    }
}

} // namespace

std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                             const std::function<TJournalScope()>& scope,
                                             TIdeStore& store) {
    const std::string path = workDir + JournalFileName;
    if (!store.FileExists(path))
        return std::nullopt;
    // A run under way in another program keeps its own journal.
    const TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock)
        return std::nullopt;
    std::vector<TJournalEntry> entries = EntriesOf(path, store.ReadOwnFile(path), store);
    const TJournalScope known = scope();
    // Another installation's run for one of these IDEs may be delivering
    // over the very files that the journal would put back.
    std::vector<std::unique_ptr<TFileLock>> ideLocks;
    for (const TJournalScope::TIde* ide : known.IdesTouched(entries))
        ideLocks.push_back(LockIde(ide->LockPath, ide->CompilerTitle));
    CheckTrusted(path, entries, known, store);
    TRunJournal journal(workDir, store, std::move(entries));
    const std::string line = RestoredStoppedRunLine(journal.RollBack());
    WriteLog(workDir, line);
    return line;
}

std::string DiscardJournal(const std::string& workDir, const std::function<TJournalScope()>& scope,
                           bool force, TIdeStore& store) {
    const std::string path = workDir + JournalFileName;
    const std::unique_ptr<TFileLock> lock = LockInstallation(workDir);
    if (!store.FileExists(path))
        return "There is no journal " + QuotedPath(path) + " to discard.";
    const std::string text = store.ReadOwnFile(path);
    const TJournalScope known = scope();
    if (!force && WouldRollBack(path, text, known, store))
        throw EJournalKept(
            "The journal " + QuotedPath(path) +
            " of a stopped run can still be rolled back: start the program without " +
            DiscardJournalOption +
            " to restore the IDE's packages as they were before that run. To "
            "discard it all the same and keep the IDE as it is now, add " +
            ForceOption + ".");
    std::string left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        left += "\r\n" + NamedItemLine(entry, &known, store);
    RemoveJournal(workDir, store);
    std::string said = "Discarded the journal " + QuotedPath(path) +
                       " of a stopped run; the IDE's packages and registry values stay as they "
                       "are now.";
    if (!left.empty())
        said += "\r\nWhat it named, as it is now:" + left;
    for (const TJournalEntry& entry : ReadableEntries(text))
        if (entry.Kind == TJournalEntry::TKind::File && !entry.Backup.empty() &&
            BackupThere(entry, store))
            said += "\r\nThe backup " + QuotedPath(BackupPath(entry)) + " of " +
                    QuotedPath(entry.Path) +
                    " is left; the next run that delivers there removes it.";
    return said;
}
