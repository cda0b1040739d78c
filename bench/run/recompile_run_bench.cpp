// A whole recompile of a library scaled to many source files, with compilers
// that take no time, beside a plain copy of the same source files. Prints the
// CPU time of this process for each (the compilers' own time is not counted).

#include "engine/recompile_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

int SourceFiles = 5000; // or the number given on the command line

class SilentHost : public RecompileHost {
  public:
    void ClearMessages() override {}
    void AddMessage(const std::string&) override {}
    void SetBusy(bool) override {}
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    void ShowInformation(const std::string&) override {}
    void ShowWarning(const std::string&) override {}
    void FocusFolderBox(FolderBox) override {}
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
    WriteText(source / "FMXpvxd18.dpk", "package FMXpvxd18;\r\nend.\r\n");
    WriteText(source / "dclFMXpvxd18.dpk", "package dclFMXpvxd18;\r\nend.\r\n");
    const std::string unit(2000, 'x'); // about the size of a small unit
    for (int index = 4; index < SourceFiles; ++index)
        WriteText(source / ("pvxUnit" + std::to_string(index) + ".pas"), unit);
    const fs::path language = root / "lib" / "Res" / "English";
    for (const char* name : {"pvxrcDesgn.xml", "pvxrcStrings.xml", "pvxrcExports.xml"})
        WriteText(language / name, "<resources/>");
    fs::create_directories(root / "ide" / "Bin");
    fs::copy_file(INSTANT_TOOL, root / "lib" / "Res" / "tbcc.exe");
    fs::copy_file(INSTANT_TOOL, root / "ide" / "Bin" / "dcc32.exe");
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

// One recompile and one plain copy on a library laid out anew below root.
std::pair<Figures, Figures> Round(const fs::path& root) {
    LayOutScaledLibrary(root);
    SilentHost host;
    const Figures run = Measure([&] { RunRecompile(MainPackRun(root), host); });
    const Figures copy = Measure([&] {
        fs::create_directories(root / "plain");
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "lib" / "Source"))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), root / "plain" / entry.path().filename());
    });
    fs::remove_all(root);
    return {run, copy};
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
    Figures run{1e9, 1e9};
    Figures copy{1e9, 1e9};
    for (int round = 0; round < Rounds; ++round) {
        const auto [roundRun, roundCopy] = Round(root);
        Print("whole recompile (main package)", roundRun);
        Print("plain copy of the source files", roundCopy);
        run = {std::min(run.Cpu, roundRun.Cpu), std::min(run.Wall, roundRun.Wall)};
        copy = {std::min(copy.Cpu, roundCopy.Cpu), std::min(copy.Wall, roundCopy.Wall)};
    }
    std::printf("least of %d rounds: recompile CPU %.3f s, plain copy CPU %.3f s, ratio %.2f\n",
                Rounds, run.Cpu, copy.Cpu, run.Cpu / copy.Cpu);
    fs::remove_all(registry);
    return 0;
}
