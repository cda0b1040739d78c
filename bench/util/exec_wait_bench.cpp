// The CPU time that a caller of ExecAndWait spends while a child sleeps for
// 5 seconds, as a share of one core. The wait must leave the core to the
// child (a compiler, in real use): the target is below 1 %.

#include "bench/util/cputime.h"
#include "util/exec.h"
#include "util/fs.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main() {
    const std::string output =
        (std::filesystem::temp_directory_path() / "vr-exec-wait-bench.txt").string();
    const std::string command = "\"" VR_BENCH_SLEEPER "\" 5000";

    const CpuTimes before = CurrentCpuTimes();
    const auto start = std::chrono::steady_clock::now();
    const TExecOutcome outcome = ExecAndWait(command, output);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const CpuTimes after = CurrentCpuTimes();
    RemoveFile(output);

    if (!outcome.Succeeded()) {
        std::printf("the sleeping child did not run: %s\n", command.c_str());
        return 1;
    }
    const double caller = after.CallingThread - before.CallingThread;
    const double process = after.Process - before.Process;
    std::printf("waited %.2f s on a sleeping child\n", wall.count());
    std::printf("caller's thread:            %.4f s CPU = %.3f %% of one core\n", caller,
                100 * caller / wall.count());
    std::printf("runner (caller and worker): %.4f s CPU = %.3f %% of one core\n", process,
                100 * process / wall.count());
    return 0;
}
