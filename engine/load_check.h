#pragma once

// Whether the IDE will load what a run delivered. A package is a DLL: the
// IDE loads a registered design-time package by its path, and Windows finds
// each module it imports by name, in the IDE's program folder, the system
// folder of the IDE's bitness, the Windows folder, then the folders of the
// PATH the IDE runs with; the first file of that name wins. The check follows
// every import from each delivered package, before the run commits: each
// must be found, be of the IDE's machine type and, for the library's own
// packages, be the bytes the run delivered.

#include "engine/package_folders.h"
#include "engine/recompile_request.h"
#include "engine/run_events.h"
#include "engine/run_plan.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TSearchFolder {
    std::string Path;
    std::string Role; // "the IDE's program folder", "the system folder", ...
};

// How one IDE's loader looks for modules.
struct TLoadContext {
    std::string Ide; // as the lines name it, e.g. "Embarcadero RAD Studio XE4"
    bool X64 = false;
    std::vector<TSearchFolder> Folders; // in the order Windows looks in them
    std::vector<std::string> LogLines;  // where the PATH came from
};

// What the machine holds for the search: the system folders of both
// bitnesses, the Windows folder, the PATH programs inherit, and the IDE's
// settings (its "Environment Variables").
struct TLoadMachine {
    std::string SystemFolder32;
    std::string SystemFolder64;
    std::string WindowsFolder;
    std::string InheritedPath;
    TIdeSettingsReader Settings;
};

// The machine's own facts; the 32-bit system folder is the run's (SysWOW64
// for the 32-bit wizard on 64-bit Windows).
TLoadMachine SystemLoadMachine(const std::string& systemFolder32);

// The search of the 32-bit IDE ("<RootDir>\Bin") or of the 64-bit one
// ("<RootDir>\bin64"). Its PATH is the IDE's "PATH" of its "Environment
// Variables" (for the 64-bit IDE those of "Environment Variables x64" where
// that value is set) when it has one, with $(PATH) for the inherited PATH and
// other macros as in the package folders; else the inherited PATH.
TLoadContext IdeLoadContext(const RecompileRequest& request, bool x64, const TLoadMachine& machine);

// One package of the library as it lies in the IDE's folders.
struct TDeliveredPackage {
    std::string Bpl;        // in the IDE's BPL folder (or where registration names it)
    std::string SystemCopy; // its copy in the system folder or "Bin64"; empty when none
};

// Checks that each package will load: its imports, recursively, resolve
// along the context's folders, with the IDE's machine type, and those of the
// library's own packages as the delivered bytes. `bplFolder` is where a
// missing module may lie off the PATH. Every module looked up goes to `log`.
TLoadVerdict CheckPackagesLoad(const std::vector<TDeliveredPackage>& packages,
                               const TLoadContext& context, const std::string& bplFolder,
                               const std::function<void(const std::string&)>& log);

// The IDE a run's packages are checked for: the 32-bit IDE on x32, the 64-bit
// loader on x64 (the 64-bit IDE, or without one the 64-bit programs that load
// the runtime packages from "Bin64"); none on OSX32, whose packages are no
// Windows modules.
std::optional<TLoadContext> PlanLoadContext(const TRunPlan& plan, const TLoadMachine& machine);

// The library's packages of the plan as they are installed: the BPLs that
// lie in the IDE's BPL folder (or, only where that folder does not exist, as
// a run could not make it, in the library folder "LibD<n>"), with their
// system-folder copies.
std::vector<TDeliveredPackage> InstalledPackages(const TRunPlan& plan);

// The check of what a run delivered: the run log gets the whole resolution,
// the events the verdict (LoadChecked).
std::optional<TLoadVerdict> CheckRunLoad(const TRunPlan& plan,
                                         const std::vector<TDeliveredPackage>& delivered,
                                         const TLoadMachine& machine, TRunEvents& events);

// "recompile --check": the library's packages as they are installed for the
// request's IDE and platform, checked as after a run, without compiling or
// changing anything (no run log either). The events get the verdict, or the
// line "Load check: no package of the library is installed in <BPL folder>".
// The outcome ends Completed when all will load, SomeFailed when one will not
// or none is installed, Failed after an error; the IDE is Unchanged.
TRunOutcome CheckInstalledPackages(const RecompileRequest& request, TRunEvents& events);
