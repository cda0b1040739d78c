// A whole recompile of a library scaled to many source files, with compilers
// that take no time, beside a plain copy of the same source files; and a run
// over four targets (two IDEs, each on x32 and x64) beside one target's run.
// Prints the CPU time of this process for each (the compilers' own time is
// not counted).

#include "engine/recompile_run.h"
#include "engine/run_targets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

int SourceFiles = 5000; // or the number given on the command line

// A run's lines go nowhere; an error that ends a run is told on standard error.
class SilentEvents : public TRunReport {
  public:
    void Line(const std::string&) override {}
    void RunEnded(const TRunOutcome& outcome) override {
        if (outcome.End() == TRunEnd::Failed || outcome.End() == TRunEnd::StoppedAtFolderBox)
            std::fprintf(stderr, "error: %s\n", outcome.StopMessage().c_str());
    }
};

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The library, the stand-in IDE and the empty output folders below root.
void LayOutScaledLibrary(const fs::path& root) {
    const fs::path source = root / "lib" / "Source";
    WriteText(source / "pvx.inc", "{$DEFINE INCLUDE_CHART}\r\n");
    WriteText(source / "pvxVersion.inc", "'2.1.6'\r\n");
    for (const char* number : {"18", "37"}) {
        const std::string name = std::string("FMXpvxd") + number;
        WriteText(source / (name + ".dpk"), "package " + name + ";\r\nend.\r\n");
        WriteText(source / ("dcl" + name + ".dpk"), "package dcl" + name + ";\r\nend.\r\n");
    }
    const std::string unit(2000, 'x'); // about the size of a small unit
    for (int index = 4; index < SourceFiles; ++index)
        WriteText(source / ("pvxUnit" + std::to_string(index) + ".pas"), unit);
    const fs::path language = root / "lib" / "Res" / "English";
    for (const char* name : {"pvxrcDesgn.xml", "pvxrcStrings.xml", "pvxrcExports.xml"})
        WriteText(language / name, "<resources/>");
    fs::copy_file(INSTANT_TOOL, root / "lib" / "Res" / "tbcc.exe");
    for (const char* ide : {"ide", "ide37"}) {
        fs::create_directories(root / ide / "Bin");
        fs::create_directories(root / ide / "Bin64");
        for (const char* compiler : {"dcc32.exe", "dcc64.exe"})
            fs::copy_file(INSTANT_TOOL, root / ide / "Bin" / compiler);
    }
    fs::create_directories(root / "docs");
    fs::create_directories(root / "sys");
}

RecompileRequest MainPackRun(const fs::path& root) {
    RecompileRequest request;
    request.WorkDir = (root / "lib").string() + "\\";
    request.CompilerTitle = "RAD Studio XE4";
    request.CompilerVersion = 18;
    request.LibDir = "LibD18";
    request.SysProps.KnownPackagesKey = "Software\\Vantrel FMX bench\\Known Packages";
    request.SysProps.RootDir = (root / "ide").string();
    request.SysProps.BplDir = (root / "docs").string() + "\\Bpl";
    request.SysProps.DcpDir = (root / "docs").string() + "\\Dcp";
    request.SysProps.IdeKey = "SOFTWARE\\Embarcadero\\BDS\\11.0";
    request.SysProps.LibraryKey = "Software\\Vantrel FMX bench\\Library\\Win32";
    request.Edition = "Professional";
    request.Language = "English";
    request.InstallPackages = true;
    request.RecompileMainPack = true;
    request.SystemDir = (root / "sys").string();
    request.VersionText = "bench";
    return request;
}

// The four targets: XE4 and 13 Florence, each on x32 and x64.
std::vector<RecompileRequest> FourTargets(const fs::path& root) {
    std::vector<RecompileRequest> targets;
    for (const bool florence : {false, true})
        for (const Platform platform : {Platform::X32, Platform::X64}) {
            RecompileRequest request = MainPackRun(root);
            const std::string suffix = RowOf(platform).OutputSubFolder;
            const std::string key = florence ? "37" : "18";
            if (florence) {
                request.CompilerTitle = "RAD Studio 13";
                request.CompilerVersion = 37;
                request.LibDir = "LibD37";
                request.SysProps.RootDir = (root / "ide37").string();
                request.SysProps.IdeKey = "SOFTWARE\\Embarcadero\\BDS\\37.0";
            }
            request.TargetPlatform = platform;
            request.SysProps.KnownPackagesKey += key;
            request.SysProps.LibraryKey =
                "Software\\Vantrel FMX bench\\" + key + "\\Library\\" + RowOf(platform).LibraryKey;
            request.SysProps.BplDir = (root / "docs").string() + "\\Bpl" + key + suffix;
            request.SysProps.DcpDir = (root / "docs").string() + "\\Dcp" + key + suffix;
            targets.push_back(request);
        }
    return targets;
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Figures {
    double Cpu;
    double Wall;
};

template <typename Work> Figures Measure(Work work) {
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    return {CpuSeconds() - cpuStart, wall.count()};
}

void Print(const char* label, const Figures& figures) {
    std::printf("%-34s CPU %7.3f s   wall %7.3f s\n", label, figures.Cpu, figures.Wall);
}

struct RoundFigures {
    Figures Run;
    Figures Copy;
    Figures OneTarget; // the first of the four targets alone
    Figures FourTargets;
    Figures FourRuns; // the same four as runs of their own, one after another
};

// One recompile and one plain copy on a library laid out anew below root;
// then one target, the four targets, and the four as runs of their own, each
// on a library laid out anew.
RoundFigures Round(const fs::path& root) {
    LayOutScaledLibrary(root);
    SilentEvents host;
    RoundFigures figures;
    figures.Run = Measure([&] { RunRecompile(MainPackRun(root), host); });
    figures.Copy = Measure([&] {
        fs::create_directories(root / "plain");
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "lib" / "Source"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), root / "plain" / entry.path().filename());
    });
    fs::remove_all(root);
    LayOutScaledLibrary(root);
    figures.OneTarget = Measure([&] { RunTargets({FourTargets(root).front()}, "bench", host); });
    fs::remove_all(root);
    LayOutScaledLibrary(root);
    figures.FourTargets = Measure([&] { RunTargets(FourTargets(root), "bench", host); });
    fs::remove_all(root);
    LayOutScaledLibrary(root);
    figures.FourRuns = Measure([&] {
        for (const RecompileRequest& request : FourTargets(root))
            RunRecompile(request, host);
    });
    fs::remove_all(root);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        SourceFiles = std::stoi(argv[1]);
    // In memory where there is such a folder, so that the disk's write-back
    // does not swamp what the run itself costs.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const std::string stamp = std::to_string(std::time(nullptr));
    const fs::path root = base / ("vr-run-bench-" + stamp);
    const fs::path registry = base / ("vr-run-bench-registry-" + stamp);
    fs::create_directories(registry);
    setenv("VR_REGISTRY_DIR", registry.c_str(), 1);
    std::printf("%d source files\n", SourceFiles);

    // Rounds in turn, and the least of each: a shared machine's noise only
    // ever adds time.
    constexpr int Rounds = 3;
    const auto least = [](Figures& kept, const Figures& round) {
        kept = {std::min(kept.Cpu, round.Cpu), std::min(kept.Wall, round.Wall)};
    };
    Figures run{1e9, 1e9};
    Figures copy{1e9, 1e9};
    Figures one{1e9, 1e9};
    Figures four{1e9, 1e9};
    Figures fourRuns{1e9, 1e9};
    for (int round = 0; round < Rounds; ++round) {
        const RoundFigures figures = Round(root);
        Print("whole recompile (main package)", figures.Run);
        Print("plain copy of the source files", figures.Copy);
        Print("one target of a run over several", figures.OneTarget);
        Print("four targets (two IDEs, x32, x64)", figures.FourTargets);
        Print("the four as runs of their own", figures.FourRuns);
        least(run, figures.Run);
        least(copy, figures.Copy);
        least(one, figures.OneTarget);
        least(four, figures.FourTargets);
        least(fourRuns, figures.FourRuns);
    }
    std::printf("least of %d rounds: recompile CPU %.3f s, plain copy CPU %.3f s, ratio %.2f\n",
                Rounds, run.Cpu, copy.Cpu, run.Cpu / copy.Cpu);
    std::printf("least of %d rounds: four targets CPU %.3f s, one target CPU %.3f s, ratio %.2f;\n"
                "  the four as runs of their own CPU %.3f s, four targets / four runs %.2f\n",
                Rounds, four.Cpu, one.Cpu, four.Cpu / one.Cpu, fourRuns.Cpu,
                four.Cpu / fourRuns.Cpu);
    fs::remove_all(registry);
    return 0;
}
