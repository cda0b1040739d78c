// The cost of one WriteLog call on run logs of growing length: appending in
// place keeps it flat, where rewriting the whole log would grow with it.

#include "engine/run_log.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string LogLine = " Copy files from C:\\Vantrel\\Source\\ to C:\\Vantrel\\LibD26\\";

void WriteLogOnALongLog(benchmark::State& state) {
    const fs::path folder =
        fs::temp_directory_path() / ("vr-run-log-bench-" + std::to_string(std::random_device{}()));
    fs::create_directory(folder);
    {
        std::ofstream log(folder / "recompile.log", std::ios::binary);
        for (std::int64_t line = 0; line < state.range(0); ++line)
            log << LogLine << "\r\n";
    }
    const std::string workDir = folder.string() + "\\";
    for (auto _ : state)
        WriteLog(workDir, LogLine);
    fs::remove_all(folder);
}

BENCHMARK(WriteLogOnALongLog)->Arg(100)->Arg(10'000)->Arg(1'000'000);

} // namespace
