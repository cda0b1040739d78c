#include "util/childprocess.h"

#include "util/cmdline.h"
#include "util/fs.h"
#include "util/posix/spawn.h"
#include "util/posix/standin_batch.h"
#include "util/text.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// One redirection file, closed when it leaves scope.
class RedirectionFile {
  public:
    RedirectionFile(const std::string& name, int flags) {
        if (name.empty())
            return;
        Descriptor = open(NativePath(name).c_str(), flags | O_CLOEXEC, 0666);
        Failed = Descriptor < 0;
    }
    ~RedirectionFile() {
        if (Descriptor >= 0)
            close(Descriptor);
    }
    RedirectionFile(const RedirectionFile&) = delete;
    RedirectionFile& operator=(const RedirectionFile&) = delete;

    int Descriptor = -1;
    bool Failed = false;
};

bool IsBatchFile(const std::string& program) {
    return EndsWithTextAscii(program, ".bat") || EndsWithTextAscii(program, ".cmd");
}

} // namespace

// No console windows here: the title that finds one on Windows is not needed.
TExecOutcome RunChildProcess(const TExecSettings& settings, const std::string&,
                             const std::function<bool()>& stopRequested) {
    // Each file is tried, also after an earlier one has failed.
    RedirectionFile input(settings.InputFile, O_RDONLY);
    RedirectionFile output(settings.OutputFile, O_WRONLY | O_CREAT | O_TRUNC);
    RedirectionFile error(settings.ErrorFile, O_WRONLY | O_CREAT | O_TRUNC);
    if (input.Failed || output.Failed || error.Failed)
        return {};
    const StandardStreams streams{input.Descriptor, output.Descriptor, error.Descriptor};

    const std::vector<std::string> arguments = SplitCommandLine(settings.Path);
    if (arguments.empty())
        return {};
    if (IsBatchFile(arguments.front()))
        return RunStandInBatch(arguments.front(), streams, stopRequested);
    const std::string program = FindProgram(arguments.front(), "", true);
    const pid_t child = program.empty() ? -1 : SpawnChild(program, arguments, "", streams);
    return child < 0 ? TExecOutcome{} : AwaitChild(child, stopRequested);
}
