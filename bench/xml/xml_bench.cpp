// Loads and saves the same generated ~100 MB documents with tbxXML and with
// pugixml, in the converter's shape and in a nested one; prints MB/s (10^6
// bytes per second), the ratio to pugixml and the peak memory of one load,
// measured in a fresh child process of this program.
//
//   xml_bench [megabytes]                 the whole comparison
//   xml_bench --peak tbx|pugi FILE        (child) load FILE, print seconds and peak KiB

#include "bench/xml/xml_shapes.h"
#include "xml/tbxXML.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>

namespace {

constexpr int Runs = 3;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few runs; prepare and clean up are not timed.
double BestSeconds(const std::function<void()>& prepare, const std::function<void()>& work,
                   const std::function<void()>& cleanUp) {
    double best = 1e100;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        best = std::min(best, Seconds(work));
        cleanUp();
    }
    return best;
}

long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
    return -1;
}

// Where both libraries save to: the bytes are copied into a small scratch
// area and counted, so that saving measures the writer and not the growth of
// a 100 MB output buffer.
class Sink {
  public:
    void Take(const void* data, std::size_t size) {
        Bytes += size;
        std::memcpy(Scratch, data, std::min(size, sizeof Scratch));
    }
    std::size_t Bytes = 0;

  private:
    char Scratch[1 << 16];
};

class TbxSink : public TtbxStream, public Sink {
  public:
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override { Take(buffer, count); }
    std::int64_t Size() override { return static_cast<std::int64_t>(Bytes); }
    std::int64_t Position() override { return static_cast<std::int64_t>(Bytes); }
    void SetPosition(std::int64_t) override {}
};

class PugiSink : public pugi::xml_writer, public Sink {
  public:
    void write(const void* data, size_t size) override { Take(data, size); }
};

struct Figures {
    double TbxLoad, TbxSave, PugiParse, PugiParseInPlace, PugiSave;
};

Figures Measure(const std::string& bytes) {
    Figures f{};
    TtbxMemoryStream source(bytes);
    std::unique_ptr<TtbxXMLDocument> document;
    f.TbxLoad = BestSeconds(
        [&] {
            document = std::make_unique<TtbxXMLDocument>();
            source.SetPosition(0);
        },
        [&] { document->LoadFromStream(source); }, [] {});
    document->AutoIndent = true;
    std::unique_ptr<TbxSink> saved;
    f.TbxSave = BestSeconds([&] { saved = std::make_unique<TbxSink>(); },
                            [&] { document->SaveToStream(*saved); }, [&] { saved.reset(); });
    document.reset();

    auto pugiDocument = std::make_unique<pugi::xml_document>();
    f.PugiParse = BestSeconds([&] { pugiDocument = std::make_unique<pugi::xml_document>(); },
                              [&] {
                                  if (!pugiDocument->load_buffer(bytes.data(), bytes.size()))
                                      std::abort();
                              },
                              [] {});
    std::string inPlace;
    f.PugiParseInPlace = BestSeconds(
        [&] {
            pugiDocument = std::make_unique<pugi::xml_document>();
            inPlace = bytes;
        },
        [&] {
            if (!pugiDocument->load_buffer_inplace(inPlace.data(), inPlace.size()))
                std::abort();
        },
        [] {});
    std::unique_ptr<PugiSink> pugiSaved;
    f.PugiSave =
        BestSeconds([&] { pugiSaved = std::make_unique<PugiSink>(); },
                    [&] { pugiDocument->save(*pugiSaved, "  "); }, [&] { pugiSaved.reset(); });
    return f;
}

// Runs this program as a child that loads the file, so that its peak memory
// holds nothing but the load.
std::string PeakOfLoad(const char* library, const std::string& file) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "?";
    const std::string command = std::string(self) + " --peak " + library + " '" + file + "'";
    FILE* child = popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = child != nullptr && std::fgets(line, sizeof line, child) != nullptr;
    if (child != nullptr)
        pclose(child);
    std::string text = read ? line : "?";
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

int ChildLoad(const std::string& library, const std::string& file) {
    const long before = StatusKiB("VmRSS:");
    double seconds;
    if (library == "tbx") {
        TtbxXMLDocument document;
        seconds = Seconds([&] { document.LoadFromFile(file); });
        std::printf("%.3f s, peak %ld MiB", seconds, (StatusKiB("VmHWM:") - before) / 1024);
    } else {
        pugi::xml_document document;
        seconds = Seconds([&] {
            if (!document.load_file(file.c_str()))
                std::abort();
        });
        std::printf("%.3f s, peak %ld MiB", seconds, (StatusKiB("VmHWM:") - before) / 1024);
    }
    return 0;
}

void Report(const char* shape, const std::string& bytes) {
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    const Figures f = Measure(bytes);
    std::printf("\n%s shape: %.1f MB\n", shape, mb);
    std::printf(
        "  load  tbxXML %7.1f MB/s | pugixml parse %7.1f MB/s (in place %7.1f) | ratio %.2f\n",
        mb / f.TbxLoad, mb / f.PugiParse, mb / f.PugiParseInPlace, f.PugiParse / f.TbxLoad);
    std::printf(
        "  save  tbxXML %7.1f MB/s | pugixml save  %7.1f MB/s                  | ratio %.2f\n",
        mb / f.TbxSave, mb / f.PugiSave, f.PugiSave / f.TbxSave);

    char name[] = "/tmp/xml_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return;
    close(fd);
    std::ofstream(name, std::ios::binary) << bytes;
    std::printf("  load from file, peak memory: tbxXML %s | pugixml %s\n",
                PeakOfLoad("tbx", name).c_str(), PeakOfLoad("pugi", name).c_str());
    std::remove(name);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak")
        return ChildLoad(argv[2], argv[3]);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::printf("tbxXML against pugixml %d.%d, best of %d runs; ratio > 1: tbxXML is faster\n",
                PUGIXML_VERSION / 1000, PUGIXML_VERSION % 1000 / 10, Runs);
    Report("converter", ConverterShapeDocument(megabytes * 1000000));
    Report("nested", NestedShapeDocument(megabytes * 1000000));
    return 0;
}
