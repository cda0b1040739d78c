#pragma once

#include "engine/journal_format.h"
#include "engine/package_folders.h"
#include "engine/recompile_request.h"

#include <string>
#include <utility>
#include <vector>

// What a journal may name: what a run of this installation can change, of
// the IDEs of the table, each IDE and platform apart with the lock its runs
// hold. Paths and names compare ignoring letter case; keys compare as the
// registry spells them (a "/" is part of a key's name, not a delimiter).
struct TJournalScope {
    struct TIde {
        std::string CompilerTitle; // the IDE list's item
        // Its IdeLockPath; empty when the IDE is not installed, as no run
        // for it gets as far as taking its lock.
        std::string LockPath;
        std::vector<std::string> Files; // the library's package files in the IDE's folders
        // The lists whose entries for the library's design-time packages
        // (by their BPLs' names, Packages) a run writes or deletes.
        std::vector<std::string> Keys;
        std::vector<std::string> Packages;
        std::vector<std::pair<std::string, std::string>> Values; // a key and the one value
        std::vector<std::string> CreatedKeys;                    // keys a run may create

        bool Allows(const TJournalEntry& entry) const;
    };
    std::vector<TIde> Ides;

    bool Allows(const TJournalEntry& entry) const;
    // The installed IDEs and platforms whose folders or keys the entries
    // touch, in the order of their lock paths, each once.
    std::vector<const TIde*> IdesTouched(const std::vector<TJournalEntry>& entries) const;
};

// Adds to the scope what a run for the IDE (the IDE list's item
// compilerTitle, with that compiler number) on the platform changes: the
// library's package files (PackageFileNames) in its BPL and DCP folders as
// its settings name them now (for the installation in workDir), and its
// runtime packages in the system folder and the IDE's "Bin64"; the
// library's entries in its "Known Packages" and "Disabled Packages" keys
// (and their " x64" twins) beside its library key, and the library path.
// An entry of the table without a library key (no IDE there) adds nothing.
void AddToJournalScope(TJournalScope& scope, const std::string& compilerTitle, int compilerVersion,
                       const Trw_SysCompilerProps& ide, Platform platform,
                       const std::string& systemDir, const std::string& workDir,
                       const TIdeSettingsReader& read = SystemIdeSettings());
