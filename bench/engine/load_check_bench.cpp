// The load check on a package set the size of a real IDE's: a hundred
// modules of a few thousand exports each, every one importing a few hundred
// functions from each of the modules it requires, and the library's packages
// on top of them. Prints the least CPU and wall time of a few rounds of the
// whole check (the search, reading every module, its imports and exports,
// and each import looked up in the module found).

#include "engine/load_check.h"
#include "sample/standins/pe_dll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Modules = 100;
constexpr int Exports = 3000;
constexpr int ImportedPerModule = 400;
constexpr int LibraryPackages = 6;

// A Delphi-like mangled name of a unit's function.
std::string Function(int module, int index) {
    return "@Unit" + std::to_string(module) + "@TClass" + std::to_string(index % 97) + "@Method" +
           std::to_string(index) + "$qqrx17System@UnicodeStringi";
}

std::string ModuleName(int module) {
    return "ide" + std::to_string(module) + "370.bpl";
}

// Module i requires the rtl (0), its two predecessors and the one at half its number.
std::vector<int> Required(int module) {
    std::vector<int> required;
    for (const int other : {0, module - 1, module - 2, module / 2})
        if (other >= 0 && other < module &&
            std::find(required.begin(), required.end(), other) == required.end())
            required.push_back(other);
    return required;
}

StandInImport ImportFrom(int module, int salt) {
    StandInImport import(ModuleName(module), {});
    for (int i = 0; i < ImportedPerModule; ++i)
        import.Functions.push_back(Function(module, (i * 7 + salt) % Exports));
    return import;
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<TDeliveredPackage> LayOut(const fs::path& root) {
    fs::create_directories(root / "bin64");
    for (int module = 0; module < Modules; ++module) {
        std::vector<StandInImport> imports;
        for (const int other : Required(module))
            imports.push_back(ImportFrom(other, module));
        StandInDll dll(true, ModuleName(module), std::move(imports), "module");
        for (int i = 0; i < Exports; ++i)
            dll.Exports.push_back({Function(module, i), ""});
        Write(root / "bin64" / ModuleName(module), StandInDllBytes(dll));
    }
    fs::create_directories(root / "bpl");
    std::vector<TDeliveredPackage> packages;
    for (int package = 0; package < LibraryPackages; ++package) {
        const std::string name = "FMXpvx" + std::to_string(package) + "37.bpl";
        Write(root / "bpl" / name,
              StandInDllBytes({true,
                               name,
                               {ImportFrom(Modules - 1, package), ImportFrom(Modules - 2, package)},
                               "package"}));
        packages.push_back({(root / "bpl" / name).string(), ""});
    }
    return packages;
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = base / ("vr-load-check-bench-" + std::to_string(std::time(nullptr)));
    const std::vector<TDeliveredPackage> packages = LayOut(root);
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "bin64"))
        bytes += entry.file_size();
    TLoadContext context;
    context.Ide = "bench IDE (64-bit)";
    context.X64 = true;
    context.Folders = {{(root / "bin64").string(), "the IDE's program folder"}};

    double cpu = 1e9;
    double wall = 1e9;
    TLoadVerdict verdict;
    for (int round = 0; round < 5; ++round) {
        const double cpuStart = CpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        verdict = CheckPackagesLoad(packages, context, "", [](const std::string&) {});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - wallStart;
        cpu = std::min(cpu, CpuSeconds() - cpuStart);
        wall = std::min(wall, took.count());
    }
    fs::remove_all(root);
    std::printf("%d packages over %d modules (%d exports each, %.1f MB), %s: least of 5 rounds "
                "CPU %.3f s, wall %.3f s\n",
                LibraryPackages, Modules, Exports, static_cast<double>(bytes) / 1e6,
                verdict.Passed() ? "all load" : "NOT ALL LOAD", cpu, wall);
    return verdict.Passed() ? 0 : 1;
}
