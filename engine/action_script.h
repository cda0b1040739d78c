#pragma once

// The action script: per package group, the copy and compile steps of a
// rebuild. Its steps are templates built into the program, whose texts name
// the run's language and compiler number in places; a run expands them for
// its target into typed steps, with nothing to read or parse.

#include <array>
#include <string>
#include <variant>
#include <vector>

// --- The steps a run takes ---

// Which files of a folder a copy or delete step takes.
enum class TFileSetKind { All, Selected, AllExcept };

// A copy or delete step. Folders are relative to the installation folder;
// the flags keep backup, header and object files out of a copy, and delete
// them after a delete.
struct TFileSetStep {
    std::string From;
    std::string To; // a copy's target
    TFileSetKind Kind = TFileSetKind::All;
    std::string Files; // the masks of Selected and AllExcept
    bool Backups = false;
    bool HeadersAndObjects = false;
};
struct TCopyStep : TFileSetStep {};
struct TDeleteStep : TFileSetStep {};

// Where a compile step builds: X32 marks the design-time packages, X64 the
// packages of x64 alone; Any builds everywhere.
enum class TStepPlatform { Any, X32, X64 };

struct TCompileStep {
    std::string File;     // the package source, relative to the installation folder
    std::string Compiler; // "delphi<n>": the prefix of its pane lines
    TStepPlatform Builds = TStepPlatform::Any;
    bool ToSystemFolder = false; // a runtime package
    bool Install = false;        // a design-time package to register
    std::string Description;
};

using TRunStep = std::variant<TCopyStep, TDeleteStep, TCompileStep>;

// What a run fills the templates' places with.
struct TScriptValues {
    std::string Language;   // a folder name under "Res"; may be empty
    int CompilerNumber = 0; // as decimal text
};

// The package groups, in the order the script holds them.
enum class TPackageGroup { ExportPack, ChartPack, TabrixPack, TabrixChartPack, Main };
inline constexpr std::array<TPackageGroup, 5> PackageGroups{
    TPackageGroup::ExportPack, TPackageGroup::ChartPack, TPackageGroup::TabrixPack,
    TPackageGroup::TabrixChartPack, TPackageGroup::Main};

// The group's steps for the run, in the order they run: the group's templates
// with the run's values in their places. A value goes in as it is, never read
// as a template itself.
std::vector<TRunStep> GroupSteps(TPackageGroup group, const TScriptValues& values);
