#pragma once

#include "engine/journal_format.h"
#include "util/opened_folder.h"

#include <optional>
#include <string>

// Putting back one recorded item as it was before the run. Each step may be
// repeated, should a roll-back be stopped too.

// What a roll-back put back.
struct TRestoredCount {
    int Files = 0;
    int RegistryValues = 0;

    bool Any() const { return Files + RegistryValues > 0; }
};

// The pane line of a run that rolled back, e.g. "Restored the IDE's packages
// as they were before this run (5 files, 1 registry value)".
std::string RestoredAfterRunLine(const TRestoredCount& count);
// The start's line after rolling back a stopped run's journal.
std::string RestoredStoppedRunLine(const TRestoredCount& count);

// Puts the entry's item back: a file from its backup (or removed when it was
// absent), a value with its old data and place, a key the run created
// removed when it is empty. A file is put back only through its folder as
// opened (null when the folder is not there). Returns the run log's line,
// or nothing when the item was as recorded already.
std::optional<std::string> Restore(const TJournalEntry& entry, const TOpenedFolder* folder);
