// Loads and saves the same generated ~100 MB documents with tbxXML and with
// pugixml, in the converter's shape and in a nested one. Every load runs in a
// fresh process of this program, re-executed for that one load, from a file
// in tmpfs: both libraries start from the same memory state, so neither
// reuses memory that the allocator or its own storage kept from a load
// before. Prints, per library, the least load and save times of the rounds
// and the largest peak memory of the loading process. CPU time is the
// headline: on a shared machine the wall time holds the waits for a core.
//
//   xml_bench [megabytes [rounds]]   the whole comparison (100 MB, 5 rounds)
//   xml_bench --load LIBRARY FILE    (child) load FILE and save it, print the figures

#include "bench/xml/xml_shapes.h"
#include "util/errors.h"
#include "xml/tbxXML.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The libraries as the child loads them. pugixml's default parse decodes
// references and line ends; its minimal one keeps texts raw, as tbxXML does.
struct TLibrary {
    const char* Name;
    const char* Label;
};
constexpr TLibrary Libraries[] = {
    {"tbx", "tbxXML"}, {"pugi", "pugixml"}, {"pugi-minimal", "pugixml, minimal parse"}};

struct TTimes {
    double Wall = 0;
    double User = 0;
    double System = 0;
    double Cpu() const { return User + System; }
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

TTimes Measure(const std::function<void()>& work) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    return {wall, Seconds(after.ru_utime) - Seconds(before.ru_utime),
            Seconds(after.ru_stime) - Seconds(before.ru_stime)};
}

// The process's peak resident memory in KiB. Read from VmHWM rather than
// ru_maxrss: on Linux the latter keeps the high-water mark of the image
// before exec, which for a child is its parent's, documents and all.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Where both libraries save to: the bytes are copied into a small scratch
// area and counted, so that saving measures the writer and not the growth of
// a 100 MB output buffer.
class TSink {
  public:
    void Take(const void* data, std::size_t size) {
        Bytes += size;
        std::memcpy(Scratch, data, std::min(size, sizeof Scratch));
    }
    std::size_t Bytes = 0;

  private:
    char Scratch[1 << 16];
};

class TTbxSink : public TtbxStream, public TSink {
  public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override { Take(buffer, count); }
    std::int64_t Size() override { return static_cast<std::int64_t>(Bytes); }
    std::int64_t Position() override { return static_cast<std::int64_t>(Bytes); }
    void SetPosition(std::int64_t) override {}
};

class TPugiSink : public pugi::xml_writer, public TSink {
  public:
    void write(const void* data, size_t size) override { Take(data, size); }
};

// The child: one load and one save of what it loaded, then one line
// "load-wall load-user load-system save-wall save-user save-system start-KiB peak-KiB".
int ChildLoad(const std::string& library, const std::string& file) {
    const long startKiB = PeakResidentKiB();
    TTimes load, save;
    long peakKiB = 0;
    if (library == "tbx") {
        TtbxXMLDocument document;
        load = Measure([&] { document.LoadFromFile(file); });
        peakKiB = PeakResidentKiB();
        document.AutoIndent = true;
        TTbxSink sink;
        save = Measure([&] { document.SaveToStream(sink); });
    } else if (library == "pugi" || library == "pugi-minimal") {
        const unsigned options = library == "pugi" ? pugi::parse_default : pugi::parse_minimal;
        pugi::xml_document document;
        pugi::xml_parse_result result;
        load = Measure([&] { result = document.load_file(file.c_str(), options); });
        if (!result)
            throw EFileError("pugixml cannot load " + file + ": " + result.description());
        peakKiB = PeakResidentKiB();
        TPugiSink sink;
        save = Measure([&] { document.save(sink, "  "); });
    } else {
        throw Exception("no library " + library + ": tbx, pugi or pugi-minimal");
    }
    std::printf("%.6f %.6f %.6f %.6f %.6f %.6f %ld %ld\n", load.Wall, load.User, load.System,
                save.Wall, save.User, save.System, startKiB, peakKiB);
    return 0;
}

// Per library over the rounds: the least wall time, the round of least CPU
// time (with its share of system time), the largest peak.
struct TFigures {
    double LoadWall = 1e100;
    TTimes Load{1e100, 1e100, 1e100};
    TTimes Save{1e100, 1e100, 1e100};
    long StartKiB = 0;
    long PeakKiB = 0;

    void Add(const TTimes& load, const TTimes& save, long startKiB, long peakKiB) {
        LoadWall = std::min(LoadWall, load.Wall);
        if (load.Cpu() < Load.Cpu())
            Load = load;
        if (save.Cpu() < Save.Cpu())
            Save = save;
        StartKiB = std::max(StartKiB, startKiB);
        PeakKiB = std::max(PeakKiB, peakKiB);
    }
};

std::string SelfPath() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        throw EOSError("Cannot find this program's own file");
    return self;
}

// Runs this program as a child that loads the file: started directly, no
// shell, its standard output read through a pipe.
void LoadInFreshProcess(const std::string& self, const char* library, const std::string& file,
                        TFigures& figures) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw EOSError("Cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> arguments{self, "--load", library, file};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw EOSError(std::string("The child that loads with ") + library + " failed");
    TTimes load, save;
    long startKiB = 0, peakKiB = 0;
    if (std::sscanf(output.c_str(), "%lf %lf %lf %lf %lf %lf %ld %ld", &load.Wall, &load.User,
                    &load.System, &save.Wall, &save.User, &save.System, &startKiB, &peakKiB) != 8)
        throw Exception("The child's figures cannot be read: " + output);
    figures.Add(load, save, startKiB, peakKiB);
}

// tmpfs, so that reading the file costs no disk: /dev/shm where there is one.
std::string ScratchFolder() {
    struct stat info {};
    if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode))
        return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// The document's file for as long as the rounds take; removed however they end.
class TScratchFile {
  public:
    TScratchFile(const std::string& folder, const std::string& bytes)
        : Path(folder + "/xml_bench_XXXXXX") {
        const int fd = mkstemp(Path.data());
        if (fd < 0)
            throw EFileError("Cannot create a file in " + folder);
        close(fd);
        std::ofstream out(Path, std::ios::binary);
        if (!(out << bytes) || !out.flush())
            throw EFileError("Cannot write " + Path);
    }
    ~TScratchFile() { std::remove(Path.c_str()); }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    std::string Path;
};

void Report(const char* shape, std::string bytes, const std::string& folder, int rounds) {
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    const TScratchFile file(folder, bytes);
    std::string().swap(bytes); // the children, not this process, hold the document
    const std::string self = SelfPath();
    TFigures figures[std::size(Libraries)];
    // The libraries take turns in each round, so that a slower spell of a
    // shared machine falls on all of them.
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < std::size(Libraries); ++i)
            LoadInFreshProcess(self, Libraries[i].Name, file.Path, figures[i]);

    std::printf("\n%s shape: %.1f MB\n", shape, mb);
    std::printf("  %-22s %7s %7s %7s %8s %8s %8s %8s %8s\n", "", "wall s", "CPU s", "system",
                "MB/s CPU", "peak MiB", "of load", "save CPU", "MB/s");
    for (std::size_t i = 0; i < std::size(Libraries); ++i) {
        const TFigures& f = figures[i];
        std::printf("  %-22s %7.3f %7.3f %7.3f %8.1f %8.1f %8.1f %8.3f %8.1f\n", Libraries[i].Label,
                    f.LoadWall, f.Load.Cpu(), f.Load.System, mb / f.Load.Cpu(),
                    static_cast<double>(f.PeakKiB) / 1024,
                    static_cast<double>(f.PeakKiB - f.StartKiB) / 1024, f.Save.Cpu(),
                    mb / f.Save.Cpu());
    }
    const TFigures& tbx = figures[0];
    for (std::size_t i = 1; i < std::size(Libraries); ++i) {
        const TFigures& other = figures[i];
        std::printf("  against %s: load %.2fx as fast in CPU time (%.2fx in wall time), "
                    "peak memory %.2fx as much, save %.2fx as fast\n",
                    Libraries[i].Label, other.Load.Cpu() / tbx.Load.Cpu(),
                    other.LoadWall / tbx.LoadWall,
                    static_cast<double>(tbx.PeakKiB) / static_cast<double>(other.PeakKiB),
                    other.Save.Cpu() / tbx.Save.Cpu());
    }
}

std::size_t PositiveNumber(const char* text) {
    std::size_t number = 0;
    const char* const end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, number);
    if (error != std::errc() || last != end || number == 0)
        throw EConvertError(std::string("'") + text + "' is not a positive number");
    return number;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::string(argv[1]) == "--load")
            return ChildLoad(argv[2], argv[3]);
        const std::size_t megabytes = argc > 1 ? PositiveNumber(argv[1]) : 100;
        const int rounds =
            argc > 2 ? static_cast<int>(std::min<std::size_t>(PositiveNumber(argv[2]), 1000)) : 5;
        const std::string folder = ScratchFolder();
        std::printf(
            "tbxXML against pugixml %d.%d: each load in a fresh process from a file in %s;\n"
            "the round of least CPU time of %d (system: the kernel's part of it), the least "
            "wall time;\nthe largest peak memory of the loading process (of load: above its "
            "start)\n",
            PUGIXML_VERSION / 1000, PUGIXML_VERSION % 1000 / 10, folder.c_str(), rounds);
        Report("converter", ConverterShapeDocument(megabytes * 1000000), folder, rounds);
        Report("nested", NestedShapeDocument(megabytes * 1000000), folder, rounds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "xml_bench: %s\n", error.what());
        return 1;
    }
}
