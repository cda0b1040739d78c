#pragma once

// An IDE with the library delivered once, in memory, and a run that
// delivers it again: for the journal's tests.

#include "engine/ide_changes.h"
#include "engine/journal_scope.h"
#include "tests/engine/memory_ide_store.h"

#include <string>
#include <vector>

inline const std::string Library = "C:\\Vantrel FMX\\LibD28\\";
inline const std::string Bpl = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\22.0\\Bpl\\";
inline const std::string Dcp = "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\22.0\\Dcp\\";
inline const std::string Ide = "Software\\Embarcadero\\BDS\\22.0";
inline const std::string Known = Ide + "\\Known Packages";
inline const std::string Disabled = Ide + "\\Disabled Packages";
inline const std::string LibraryKey = Ide + "\\Library\\Win32";

// The folders of the IDE's files.
inline const std::vector<std::string> IdeFolders = {Bpl, Dcp};

// An IDE with an older delivery of the library: a package and its entry
// among the known packages, the library path, and a package the new
// delivery no longer registers.
inline TMemoryIdeStore IdeBefore() {
    TMemoryIdeStore store;
    store.PutFile(Library + "pvxd28.bpl", "new design-time package");
    store.PutFile(Library + "pvx28.dcp", "new compiled package");
    store.PutFile(Library + "pvx28.bpl", "new runtime package");
    store.PutFile(Bpl + "pvxd28.bpl", "old design-time package");
    store.PutFile(Bpl + "other.bpl", "someone else's package");
    store.PutValue(TRootKey::CurrentUser, Known,
                   {"C:\\IDE\\bin\\dclstd.bpl", TRegistryDataType::String, "Standard"});
    store.PutValue(TRootKey::CurrentUser, Known,
                   {Bpl + "pvxold28.bpl", TRegistryDataType::String, "Old"});
    store.PutValue(TRootKey::CurrentUser, Known,
                   {Bpl + "pvxd28.bpl", TRegistryDataType::String, "Vantrel FMX"});
    store.PutValue(TRootKey::CurrentUser, LibraryKey,
                   {"Search Path", TRegistryDataType::String, "$(BDSLIB)"});
    store.PutValue(TRootKey::CurrentUser, LibraryKey, {"Version", TRegistryDataType::Dword, "7"});
    return store;
}

// Every change a whole run makes: packages replaced and added (one of them
// twice), entries written in a list that is there and in one it creates, an
// entry deleted (as the engine does, the run goes on when it cannot be: an
// entry that stays is only stale), the library path changed.
inline void DeliverPackages(TIdeChanges& changes, bool deleteStale = true) {
    changes.CopyFile(Library + "pvxd28.bpl", Bpl + "pvxd28.bpl");
    changes.CopyFile(Library + "pvx28.dcp", Dcp + "pvx28.dcp");
    changes.CopyFile(Library + "pvx28.bpl", Bpl + "pvx28.bpl");
    changes.CopyFile(Library + "pvx28.dcp", Bpl + "pvx28.bpl");
    changes.WriteString(Known, Bpl + "pvxd28.bpl", "Vantrel FMX 28");
    changes.WriteString(Disabled, Bpl + "pvxd28.bpl", "Vantrel FMX 28");
    if (deleteStale)
        changes.DeleteValue(Known, Bpl + "pvxold28.bpl");
    changes.WriteString(LibraryKey, "Search Path", "$(BDSLIB);C:\\Vantrel FMX\\LibD28");
}

// What the journal of this installation may name, as the start knows it.
inline TJournalScope Scope(const std::string& workDir) {
    TJournalScope scope;
    TJournalScope::TIde& ide = scope.Ides.emplace_back();
    ide.CompilerTitle = "Delphi 11 Alexandria";
    ide.LockPath = workDir + "ide.lock";
    ide.Files = {Bpl + "pvxd28.bpl", Bpl + "pvx28.bpl", Dcp + "pvx28.dcp"};
    ide.Keys = {Known, Disabled};
    ide.Packages = {"pvxd28.bpl", "pvxold28.bpl"};
    ide.Values = {{LibraryKey, "Search Path"}};
    ide.CreatedKeys = {Disabled, Ide, "Software\\Embarcadero", "Software"};
    return scope;
}
