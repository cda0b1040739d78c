#pragma once

#include "engine/journal_scope.h"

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
// Raises as RollBack does when an item cannot be restored.
std::optional<std::string> RecoverStoppedRun(const std::string& workDir,
                                             const std::function<TJournalScope()>& scope);

// Removes the journal in workDir without restoring anything (the option
// DiscardJournalOption), under the installation's lock, and returns what it
// discarded and what that leaves: each item it names as it is now, and the
// backups, which are left for a later run to remove. Raises Exception when
// another run holds the lock, and, unless `force`, when the start would
// roll the journal back (sound, within the scope, every backup there and no
// item changed since): discarding it would keep the stopped run's changes.
// It changes none of the IDE's files or values, so it takes no IDE's lock.
std::string DiscardJournal(const std::string& workDir, const std::function<TJournalScope()>& scope,
                           bool force);
