#pragma once

#include "engine/ide_store.h"
#include "engine/journal_scope.h"
#include "util/errors.h"

#include <functional>
#include <optional>
#include <string>

// What the program's start does with a journal that a stopped run left in
// the installation folder: rolls it back when it is sound, or refuses it and
// says how to discard it.

// The option of the program that discards a journal it will not roll back.
inline constexpr const char* DiscardJournalOption = "--discard-journal";
// Given after it, discards also a journal that the start would roll back.
inline constexpr const char* ForceOption = "--force";

// A journal that the start would roll back, which DiscardJournal keeps
// unless forced.
class EJournalKept : public Exception {
  public:
    using Exception::Exception;
};

// Rolls back the journal that a stopped run left in workDir, if any, unless a
// run under way in another program holds the installation's lock: logs
// each item and the start's line to the run log and returns that line. The
// scope (asked for only when there is a journal) says what it may name. It
// rolls back holding, after the installation's lock, the lock of every IDE
// and platform whose folders or keys the journal touches (LockIde), so that
// it never undoes what another installation's run is delivering; when one is
// held it raises as LockIde does, changing nothing and leaving the journal
// for the next start. Raises EFileError, changing nothing and leaving the
// journal alone, when it is damaged, names anything outside the scope, or
// names a backup that is missing: the error lists the files it names, says
// which still hold the bytes from before the run, and how to discard it.
// Raises ENotRestored or EFileError as TRunJournal::RollBack does when an
// item cannot be restored. Everything of the IDE's goes through the store
// (by default a real store for this call alone).
std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                             const std::function<TJournalScope()>& scope,
                                             TIdeStore& store = *NewRealIdeStore());

// Removes the journal in workDir without restoring anything (the option
// DiscardJournalOption), under the installation's lock, and returns what it
// discarded and what that leaves: each item it names as it is now, and the
// backups, which are left for a later run to remove. Raises EAnotherRun when
// another run holds the lock; unless `force`, EJournalKept when the start
// would roll the journal back (sound, within the scope, every backup there
// and no item changed since): discarding it would keep the stopped run's
// changes; EFileError when the journal cannot be read or removed. It
// changes none of the IDE's files or values, so it takes no IDE's lock.
std::string DiscardJournal(const std::string& workDir, const std::function<TJournalScope()>& scope,
                           bool force, TIdeStore& store = *NewRealIdeStore());
