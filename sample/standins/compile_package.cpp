/*
 * Runs a pretend compile of one package: the source is read and its directives and clauses parsed,
 * then each contained unit is looked up, the requested messages are printed, and the output files
 * are written. CompilePackage drives these steps in that order and can stop after each of them, so
 * a package with a missing unit or an error message leaves no outputs. Source errors and missing
 * units are printed with their line and give status 1, while EToolFatal passes through to the
 * caller. One CaselessFinder serves the lookups of units and of required packages' DCP files.
 */
#include "sample/standins/compile_package.h"

#include "sample/standins/contains_clause.h"
#include "sample/standins/package_directives.h"
#include "sample/standins/package_outputs.h"
#include "sample/standins/tool_error.h"
#include "sample/standins/tool_paths.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The extension is added only to a name that has none: "rtl" becomes "rtl.dpk", but "Vcl.Core"
// already counts as having the extension ".Core" and is tried just as given. The error quotes the
// name as the command line gave it.
fs::path LocatePackageSource(const std::string& given) {
    fs::path path = ToolPath(given);
    // Like the real compiler, accept the package name without its extension.
    if (!fs::is_regular_file(path) && !path.has_extension())
        path += ".dpk";
    if (!fs::is_regular_file(path))
        throw EToolFatal("F1026 File not found: '" + given + "'");
    return path;
}

std::string ReadWholeFile(const fs::path& path) {
    // Binary mode keeps the bytes as they are, so a carriage return before a line feed reaches the
    // callers; FindRequired strips it itself.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf()))
        throw EToolFatal("F1026 File not found: '" + PathText(path) + "'");
    return text.str();
}

int CountLines(const std::string& text) {
    if (text.empty())
        return 0;
    // A last line without a line feed counts too: "a\nb" and "a\nb\n" are both two lines. The test
    // for empty text above must stay first, as back() needs at least one character.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (text.back() != '\n');
}

// The unit's file: the one named after "in", relative to the package's folder,
// or Name.pas in the package's folder or on the unit search path.
std::optional<fs::path> FindUnit(const ContainedUnit& unit, const fs::path& packageFolder,
                                 const DccOptions& options, CaselessFinder& finder) {
    // A file named after "in" is looked for only in the place it names; when it is missing, the
    // unit search path is not tried.
    if (!unit.File.empty()) {
        fs::path file = packageFolder / ToolPath(unit.File);
        return finder.Find(file.parent_path(), PathText(file.filename()));
    }
    std::string name = unit.Name + ".pas";
    // The package's own folder comes before the search path, so a local unit wins over one of the
    // same name elsewhere.
    if (auto found = finder.Find(packageFolder, name))
        return found;
    for (const std::string& folder : options.UnitPath)
        if (auto found = finder.Find(ToolPath(folder), name))
            return found;
    return std::nullopt;
}

// The names of a list that semicolons separate.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream parts(text);
    // Empty places are dropped, so "A;;B;" gives A and B.
    for (std::string name; std::getline(parts, name, ';');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// The BPL a required package's DCP names and the units it lists, else the
// package's name and ".bpl" and no units.
RequiredPackage FindRequired(const std::string& package, const std::vector<fs::path>& folders,
                             CaselessFinder& finder) {
    // The first folder that holds the DCP decides, even if a later one has another of the same
    // name, so the order of `folders` matters.
    for (const fs::path& folder : folders) {
        const auto dcp = finder.Find(folder, package + ".dcp");
        if (!dcp)
            continue;
        // The defaults stand for whatever the DCP does not say: without a BPL line the name stays
        // package plus ".bpl", and without a units line the list stays empty.
        RequiredPackage required{package + ".bpl", {}};
        std::istringstream lines(ReadWholeFile(*dcp));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.starts_with(DcpBplLine))
                required.Bpl = line.substr(std::string(DcpBplLine).size());
            else if (line.starts_with(DcpUnitsLine))
                required.Units = SplitNames(line.substr(std::string(DcpUnitsLine).size()));
        }
        return required;
    }
    return {package + ".bpl", {}};
}

std::vector<RequiredPackage>
FindRequiredPackages(const std::vector<std::string>& packages, const fs::path& packageFolder,
                     const DccOptions& options, const std::string& platformName,
                     const fs::path& compiler, CaselessFinder& finder) {
    // The order of these pushes is the search order that FindRequired follows.
    std::vector<fs::path> folders{packageFolder};
    if (!options.DcpOutputFolder.empty())
        folders.push_back(ToolPath(options.DcpOutputFolder));
    for (const std::string& folder : options.UnitPath)
        folders.push_back(ToolPath(folder));
    // The first parent_path drops the compiler's file name and the second its "Bin" folder: for
    // "ide/Bin/dcc32.exe" and Win32 this gives "ide/lib/win32/release".
    folders.push_back(compiler.parent_path().parent_path() / "lib" / AsciiLower(platformName) /
                      "release");
    std::vector<RequiredPackage> found;
    for (const std::string& package : packages)
        found.push_back(FindRequired(package, folders, finder));
    return found;
}

// An option that was not given is empty and means the folder of the package source.
fs::path OutputFolder(const std::string& option, const fs::path& packageFolder) {
    return option.empty() ? packageFolder : ToolPath(option);
}

} // namespace

int CompilePackage(const DccOptions& options, const std::string& platformName,
                   const fs::path& compiler, std::ostream& out) {
    fs::path source = LocatePackageSource(options.PackageSource);
    std::string sourceName = PathText(source.filename());
    std::string text = ReadWholeFile(source);
    PackageDirectives directives;
    std::vector<ContainedUnit> units;
    std::vector<std::string> required;
    // All three readers run before the pause and before any unit is looked up, so a malformed
    // clause is reported at once. Only ESourceError is caught here, because it carries the line
    // that the message needs.
    try {
        directives = ReadPackageDirectives(text);
        units = ReadContainsClause(text);
        required = ReadRequiresClause(text);
    } catch (const ESourceError& error) {
        out << sourceName << "(" << error.Line << ") Fatal: " << error.Message() << "\n";
        return 1;
    }

    // Long enough for a test to stop the program that runs the compile.
    std::this_thread::sleep_for(std::chrono::seconds(directives.PauseSeconds));

    fs::path packageFolder = source.parent_path();
    CaselessFinder finder;
    // The total starts with the package source's own lines, and the loop adds those of each unit
    // found.
    int lineCount = CountLines(text);
    for (const ContainedUnit& unit : units) {
        auto file = FindUnit(unit, packageFolder, options, finder);
        // The first missing unit ends the compile, before any of the directives' messages are
        // printed.
        if (!file) {
            out << sourceName << "(" << unit.Line << ") Fatal: F2613 Unit '" << unit.Name
                << "' not found.\n";
            return 1;
        }
        lineCount += CountLines(ReadWholeFile(*file));
    }

    // An ordinary error lets the messages after it be printed and fails the compile after the
    // loop; a fatal one returns at once, leaving the rest unprinted.
    bool failed = false;
    for (const CompilerMessage& message : directives.Messages) {
        out << sourceName << "(" << message.Line << ") " << message.Text << "\n";
        failed = failed || message.IsError();
        if (message.IsFatal())
            return 1;
    }
    if (failed)
        return 1;
    // The source can ask for an exit status without any error message; none asked for counts as 0.
    const int status = directives.ExitStatus.value_or(0);
    // Always writes the outputs even when the status is not 0, but error messages have already
    // returned above, so they prevent the outputs in either mode.
    if (directives.Outputs == OutputsWritten::Always ||
        (directives.Outputs == OutputsWritten::OnSuccess && status == 0)) {
        const std::string name = PathText(source.stem());
        // With the source "rtl.dpk" and the suffix "370", the package name is "rtl" and the BPL
        // "rtl370.bpl".
        PackageOutputs outputs{
            name,
            name + ReadLibSuffix(text) + ".bpl",
            platformName,
            units,
            options.Defines,
            FindRequiredPackages(required, packageFolder, options, platformName, compiler, finder)};
        WritePackageOutputs(outputs, OutputFolder(options.BplOutputFolder, packageFolder),
                            OutputFolder(options.DcpOutputFolder, packageFolder),
                            std::chrono::seconds(directives.OutputsAge));
    }
    // A status other than 0 is returned without the closing line, which is printed only for a
    // compile that succeeds.
    if (status != 0)
        return status;
    out << lineCount << " lines, 0.1 seconds, 0 bytes code, 0 bytes data.\n";
    return 0;
}
