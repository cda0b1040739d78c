// The native registry store as it grows: parsing a store file, reading a key
// through the registry, and writing a key's values in one batch, with many
// values in one key and with many keys. Each reports its fitted growth
// (Big-O), which must stay linear, beside reading the same file's bytes and
// splitting its lines, the floor any parse stands on. The files lie on /dev/shm
// so that the disk is not measured.

#include "util/reg_file.h"
#include "util/registry.h"
#include "util/text.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string Root = "HKEY_CURRENT_USER";
const std::string KnownPackages = "Software\\Embarcadero\\BDS\\20.0\\Known Packages";

std::string PackageName(std::int64_t n) {
    return "C:\\Vantrel\\LibD26\\dclFMXpvx" + std::to_string(n) + ".bpl";
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + '"';
}

// A store file with `count` values in one key, or one value in each of `count` keys.
std::string StoreText(std::int64_t count, bool manyKeys) {
    std::ostringstream text;
    text << "Windows Registry Editor Version 5.00\r\n\r\n";
    for (std::int64_t n = 0; n < count; ++n) {
        if (manyKeys || n == 0)
            text << "[" << Root << "\\" << KnownPackages << (manyKeys ? std::to_string(n) : "")
                 << "]\r\n";
        text << Quoted(PackageName(n)) << "=\"Vantrel FMX\"\r\n";
    }
    return text.str();
}

// A registry folder of its own on /dev/shm while it lives, named by VR_REGISTRY_DIR.
class TShmStore {
  public:
    TShmStore()
        : Folder(fs::path("/dev/shm") /
                 ("vr-registry-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(Folder);
        ::setenv("VR_REGISTRY_DIR", Folder.c_str(), 1);
    }
    ~TShmStore() {
        ::unsetenv("VR_REGISTRY_DIR");
        fs::remove_all(Folder);
    }
    TShmStore(const TShmStore&) = delete;
    TShmStore& operator=(const TShmStore&) = delete;

    std::string File() const { return (Folder / (Root + ".reg")).string(); }
    void Write(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    fs::path Folder;
};

void ReadBytesAndSplitLines(benchmark::State& state, bool manyKeys) {
    const TShmStore store;
    store.Write(StoreText(state.range(0), manyKeys));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLineViews(store.Read()).size());
    state.SetComplexityN(state.range(0));
}

void ParseStore(benchmark::State& state, bool manyKeys) {
    const std::string text = StoreText(state.range(0), manyKeys);
    for (auto _ : state)
        benchmark::DoNotOptimize(TRegFile::Parse(text, Root, "bench"));
    state.SetComplexityN(state.range(0));
}

// Opens the key and lists its values, as registration reads "Known Packages".
void ReadKeyThroughRegistry(benchmark::State& state) {
    const TShmStore store;
    store.Write(StoreText(state.range(0), false));
    for (auto _ : state) {
        TRegistry registry(TRootKey::CurrentUser);
        registry.OpenKey(KnownPackages, false);
        benchmark::DoNotOptimize(registry.ReadStringValues().size());
    }
    state.SetComplexityN(state.range(0));
}

// Writes the values into an empty store in one batch, then commits it.
void WriteInOneBatch(benchmark::State& state, bool manyKeys) {
    const TShmStore store;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(store.File());
        state.ResumeTiming();
        TRegistryBatch batch(TRootKey::CurrentUser);
        TRegistry registry(TRootKey::CurrentUser);
        for (std::int64_t n = 0; n < state.range(0); ++n) {
            if (manyKeys || n == 0)
                registry.OpenKey(KnownPackages + (manyKeys ? std::to_string(n) : ""), true);
            registry.WriteString(PackageName(n), "Vantrel FMX");
        }
        batch.Commit();
    }
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(20'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
    bench->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(ReadBytesAndSplitLines, values, false)->Apply(Sizes);
BENCHMARK_CAPTURE(ParseStore, values, false)->Apply(Sizes);
BENCHMARK_CAPTURE(ParseStore, keys, true)->Apply(Sizes);
BENCHMARK(ReadKeyThroughRegistry)->Apply(Sizes);
BENCHMARK_CAPTURE(WriteInOneBatch, values, false)->Apply(Sizes);
BENCHMARK_CAPTURE(WriteInOneBatch, keys, true)->Apply(Sizes);

} // namespace
