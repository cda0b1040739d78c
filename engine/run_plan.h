#pragma once

// A run's plan: what the user chose, and what follows from it and from the
// machine, worked out once before anything is changed. The checks before a
// run, the delivery and the run log read it; the request stays as chosen.

#include "engine/action_script.h"
#include "engine/package_folders.h"
#include "engine/recompile_request.h"

#include <optional>
#include <string>
#include <vector>

// --- The action script for the run ---

// The language and compiler number that the script's steps name.
TScriptValues ScriptValuesOf(const RecompileRequest& request);

// The script's groups of the chosen packages, in the order a run builds them.
std::vector<TPackageGroup> ChosenGroups(const RecompileRequest& request);

// The library's package files that runs for the IDE with this compiler
// number may deliver, by the names the action script gives them (every
// group, every platform): file names only, e.g. "FMXpvxd18.bpl".
struct TPackageFileNames {
    std::vector<std::string> Bpls;
    std::vector<std::string> Dcps;
    std::vector<std::string> SystemBpls; // those of the runtime packages
    std::vector<std::string> Registered; // those of the design-time packages
};
TPackageFileNames PackageFileNames(int compilerVersion);

// --- The plan ---

struct TRunPlan {
    RecompileRequest Choice;
    // The IDE has a 64-bit edition ("bin64\bds.exe"), which loads only 64-bit
    // design-time packages: an x64 run builds and registers those too.
    bool X64Ide = false;
    // The BPL and DCP folders packages are delivered to, with the run log's
    // lines on where each came from.
    TResolvedPackageFolders PackageFolders;
    // The same IDE's folders on its other platform (SiblingPlatform), as
    // SiblingPackageFolders tells them.
    TPackageFolders SiblingFolders;
    std::string Compiler; // the IDE's command-line compiler of the platform
    bool PackagesChosen = false;
    std::vector<TRunStep> Steps; // the chosen groups' steps, expanded for the run

    const std::string& WorkDir() const { return Choice.WorkDir; }
    // "LibD<n>" in the installation folder, where the packages are built.
    std::string LibraryFolder() const { return WorkDir() + Choice.LibDir; }
    Platform Target() const { return Choice.TargetPlatform; }
    // An x64 run for an IDE with a 64-bit edition.
    bool ServesX64Ide() const { return Target() == Platform::X64 && X64Ide; }

    // Whether the step builds on the run's platform: X64 only on x64, X32
    // everywhere but x64, there only for the 64-bit IDE.
    bool Builds(const TCompileStep& step) const;
    // Where a runtime package that the run builds goes besides the IDE's
    // folders: the system folder, or on x64 the IDE's "Bin64". Nothing for
    // other packages.
    std::optional<std::string> SystemFolderTarget(const TCompileStep& step) const;
    // Those targets of all the run's packages, in the order they are built.
    std::vector<std::string> SystemFolderTargets() const;
    // Every file the run may replace in the IDE's folders, in the order the
    // packages are built: each built package's BPL and DCP in the BPL and DCP
    // folders, and its system folder target.
    std::vector<std::string> DeliveryTargets() const;
    // Whether the package is registered once delivered: installing was
    // chosen, it is a design-time package, and an IDE of the platform loads
    // it (the 32-bit IDE, or the 64-bit one on x64; none loads OSX32 packages).
    bool Registers(const TCompileStep& step) const;
};

// The IDE's command-line compiler for the request's platform: RootDir +
// "\Bin\dcc32.exe", "\Bin\dcc64.exe" or "\Bin\dccosx.exe". Raises Exception
// for a platform index outside 0 to 2.
std::string CompilerPath(const RecompileRequest& request);

// Makes the plan of a run; reads the IDE's settings and files through
// `machine` and changes nothing. Raises Exception for a platform index
// outside the table.
TRunPlan MakeRunPlan(const RecompileRequest& request,
                     const TIdeSettingsReader& machine = SystemIdeSettings());
