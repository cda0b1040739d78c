#pragma once

// The fixture of the whole-run tests: a copy of the laid-out sample, a host
// that records what the run showed, and the registry the run writes.

#include "engine/journal_recovery.h"
#include "engine/recompile_run.h"
#include "engine/run_checks.h"
#include "tests/e2e/background_program.h"
#include "tests/e2e/sample_copy.h"
#include "tests/support/eventually.h"
#include "tests/support/recording_host.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, std::string>>;

// The pane's last line after a run whose packages failed (`failed`, e.g.
// "1 of 2 packages not compiled") and whose changes were rolled back.
inline std::string RolledBackLine(const std::string& failed, const RecompileRequest& request) {
    return "Failed: " + failed + "; the IDE's packages are as they were before this run. See " +
           DisplayPath(request.WorkDir + "recompile.log") + ".";
}

// The IDE the run's packages are checked for, as the load check names it.
inline std::string CheckedIde(const RecompileRequest& request) {
    return IdeName(request.CompilerTitle) +
           (request.TargetPlatform == Platform::X64 ? " (64-bit)" : "");
}

// The pane's line after a load check in which every package passed.
inline std::string AllLoadLine(int packages, const RecompileRequest& request) {
    return "Load check: " + std::to_string(packages) + " of " + std::to_string(packages) +
           (packages == 1 ? " package" : " packages") + " will load in " + CheckedIde(request);
}

inline Values KnownPackages(const std::string& key) {
    TRegistry registry(TRootKey::CurrentUser);
    Values values;
    if (!key.empty() && registry.OpenKey(key, false))
        for (const TRegistryValue& value : registry.ReadStringValues())
            values.emplace_back(value.Name, value.Data);
    std::sort(values.begin(), values.end());
    return values;
}

// Writes a string value under HKEY_CURRENT_USER.
inline void PutValue(const std::string& key, const std::string& name, const std::string& data) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, data);
}

inline void PutKnownPackage(const std::string& key, const std::string& name,
                            const std::string& data) {
    PutValue(key, name, data);
}

// The IDE's library path under the key, or "(none)" when there is no value.
inline std::string SearchPath(const std::string& key) {
    TRegistry registry(TRootKey::CurrentUser);
    if (!registry.OpenKey(key, false) || !registry.ValueExists("Search Path"))
        return "(none)";
    return registry.ReadString("Search Path");
}

inline void PutSearchPath(const std::string& key, const std::string& searchPath) {
    PutValue(key, "Search Path", searchPath);
}

// The beginnings of the run log's lines that name paths of the run.
inline const char* const PathLinePrefixes[] = {
    " Copy files from ", " Compile package: ", "Created BPL file: ", "CopyFile ",
    " deleted ",         " installed ",        "  WorkDir: "};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs and returns the outcome of a run that an error ended; a run that
// ended otherwise fails the test.
inline TRunOutcome FailedRun(const RecompileRequest& request, RecompileHost& host) {
    TRunOutcome outcome = RunRecompile(request, host);
    EXPECT_EQ(outcome.End, TRunEnd::Failed) << "the run went on";
    EXPECT_TRUE(outcome.Error);
    return outcome;
}

// Runs and returns the outcome of a run refused because another program's
// run holds the installation or the IDE.
inline TRunOutcome RefusedRun(const RecompileRequest& request, RecompileHost& host) {
    TRunOutcome outcome = RunRecompile(request, host);
    EXPECT_EQ(outcome.End, TRunEnd::Refused) << outcome.StopMessage;
    EXPECT_TRUE(outcome.StoppedBeforeChange);
    return outcome;
}

// Runs; a run that an error ended fails the test, as the error did when it
// passed out of the run.
inline TRunOutcome RunWithoutError(const RecompileRequest& request, RecompileHost& host) {
    TRunOutcome outcome = RunRecompile(request, host);
    EXPECT_FALSE(outcome.Error) << "the run ended with an error: " << outcome.StopMessage;
    return outcome;
}

// A stand-in compiler's directive that fails the package it is put into.
inline const char* const DesignTimeError =
    "{standin: Error: E2003 Undeclared identifier: 'Foo'}\r\n";

class RecompileRunTest : public testing::Test {
  protected:
    SampleCopy Sample;
    RecordingHost Host;

    // An x32 run of the main package only.
    RecompileRequest MainPackRequest() const {
        RecompileRequest request = Sample.Request(0);
        request.RecompileChartPack = request.RecompileExportPack = false;
        return request;
    }

    std::string Log() const { return Sample.Read("lib\\recompile.log"); }
    std::string Bpl(const std::string& name) const {
        return Sample / ("docs\\RAD Studio\\11.0\\Bpl\\" + name);
    }
    std::string InstalledLine(const std::string& name, const std::string& description) const {
        return "Installed package " + DisplayPath(Bpl(name)) + " (" + description + ")";
    }
    // Adds stand-in directives to a package source before the run copies it.
    void AddToSource(const std::string& package, const std::string& lines) const {
        const std::string path = "lib\\Source\\" + package;
        Sample.Write(path, lines + Sample.Read(path));
    }
    bool InWorkDir() const { return fs::equivalent(fs::current_path(), Sample.Path("lib")); }

    // A stand-in program of the build (VR_STANDINS names their folder).
    static fs::path StandIn(const std::string& name) {
        const char* folder = std::getenv("VR_STANDINS");
        return fs::path(folder ? folder : "") / name;
    }
    // The stand-in IDE program, running from the IDE's "Bin" folder.
    std::unique_ptr<BackgroundProgram> StartIde() const {
        fs::copy_file(StandIn("bds.exe"), Sample.Path("ide/Bin/bds.exe"));
        return std::make_unique<BackgroundProgram>(Sample.Path("ide/Bin/bds.exe").string(),
                                                   std::vector<std::string>{});
    }
};

// The IDE's state as a run may change it: the files below the IDE's output
// folders ("docs"), the system folder ("sys") and "Bin64", byte for byte, and
// the registry values of the request's keys.
struct IdeState {
    std::map<std::string, std::string> Files; // by path below the sample copy
    Values Packages;
    std::string LibraryPath;
    bool operator==(const IdeState&) const = default;
    friend void PrintTo(const IdeState& state, std::ostream* out) {
        for (const auto& [path, bytes] : state.Files)
            *out << path << " (" << bytes.size() << " bytes)\n";
        for (const auto& [name, data] : state.Packages)
            *out << name << " = " << data << "\n";
        *out << "Search Path = " << state.LibraryPath;
    }
};

inline IdeState ReadIdeState(const SampleCopy& sample, const RecompileRequest& request) {
    IdeState state;
    for (const char* folder : {"docs", "sys", "ide/Bin64"}) {
        if (!fs::exists(sample.Path(folder)))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(sample.Path(folder)))
            if (entry.is_regular_file()) {
                const fs::path relative = fs::relative(entry.path(), sample.Path(""));
                state.Files[relative.generic_string()] = sample.Read(relative.string());
            }
    }
    state.Packages = KnownPackages(request.SysProps.KnownPackagesKey);
    state.LibraryPath = SearchPath(request.SysProps.LibraryKey);
    return state;
}

// False when this file system cannot hold links (Wine shows a link as the
// file it points to, so the Windows build's refusal cannot be seen there).
inline bool MakeLink(const fs::path& target, const fs::path& link) {
    std::error_code failed;
    fs::create_symlink(target, link, failed);
    return !failed && fs::is_symlink(link);
}

// The native registry store of HKEY_CURRENT_USER, or nothing in the Windows build.
inline std::optional<fs::path> UserStore() {
    const char* folder = std::getenv("VR_REGISTRY_DIR");
#ifdef _WIN32
    folder = nullptr;
#endif
    if (!folder)
        return std::nullopt;
    return fs::path(folder) / "HKEY_CURRENT_USER.reg";
}

// What the sample's IDE lets a stopped run's journal name, on both platforms.
inline TJournalScope SampleScope(const SampleCopy& sample) {
    TJournalScope scope;
    for (const int platform : {0, 1}) {
        const RecompileRequest request = sample.Request(platform);
        AddToJournalScope(scope, request.CompilerTitle, request.CompilerVersion, request.SysProps,
                          request.TargetPlatform, request.SystemDir, request.WorkDir);
    }
    return scope;
}

// Another program that holds a run's lock file (the installation's
// "recompile.lock" or an IDE's), as a run under way does; killed, it lets go.
inline std::unique_ptr<BackgroundProgram> HoldRunLock(const SampleCopy& sample,
                                                      const std::string& lockFile) {
    const char* program = std::getenv("VR_HOLD_RUN_LOCK");
    const std::string ready = sample / ("holding " + NamePartAtAnyDelimiter(lockFile) + ".txt");
    auto holder = std::make_unique<BackgroundProgram>(program ? program : "",
                                                      std::vector<std::string>{lockFile, ready});
    EXPECT_TRUE(Eventually([&ready] { return FileExists(ready); })) << lockFile;
    return holder;
}

inline std::optional<std::string> RecoverSample(const SampleCopy& sample) {
    return RecoverStoppedRun(sample.Request(0).WorkDir, [&sample] { return SampleScope(sample); });
}

// The backups that runs left beside the IDE's files, by path below the sample copy.
inline Lines Backups(const SampleCopy& sample) {
    Lines paths;
    for (const char* folder : {"docs", "sys", "ide"})
        if (fs::exists(sample.Path(folder)))
            for (const auto& entry : fs::recursive_directory_iterator(sample.Path(folder)))
                if (entry.path().extension() == ".vrbak" && !entry.is_directory())
                    paths.push_back(fs::relative(entry.path(), sample.Path("")).generic_string());
    std::ranges::sort(paths);
    return paths;
}

// The journal (and backups of earlier versions) in the installation folder.
inline Lines JournalFiles(const SampleCopy& sample) {
    Lines names;
    for (const auto& entry : fs::directory_iterator(sample.Path("lib")))
        if (entry.path().filename().string().starts_with("recompile.journal"))
            names.push_back(entry.path().filename().string());
    std::ranges::sort(names); // a listing's order is the file system's
    return names;
}

// What a refused run must leave as it was: the include files, the previous
// run log, the missing library folder and the IDE's library path.
class UntouchedState {
  public:
    explicit UntouchedState(const SampleCopy& sample, const std::string& libraryKey)
        : Sample(sample), LibraryKey(libraryKey) {
        sample.Write("lib\\recompile.log", "the previous run's log\r\n");
        Include = Read("lib\\Source\\pvx.inc");
        SearchPathBefore = SearchPath(libraryKey);
    }
    void Expect() const {
        EXPECT_EQ(Read("lib\\Source\\pvx.inc"), Include);
        EXPECT_EQ(Read("lib\\recompile.log"), "the previous run's log\r\n");
        EXPECT_FALSE(Sample.Exists("lib\\LibD18"));
        EXPECT_EQ(SearchPath(LibraryKey), SearchPathBefore);
    }

  private:
    std::string Read(const std::string& relative) const {
        return Sample.Exists(relative) ? Sample.Read(relative) : "(missing)";
    }
    const SampleCopy& Sample;
    std::string LibraryKey;
    std::string Include;
    std::string SearchPathBefore;
};
