#include "util/childprocess.h"

#include "util/cmdline.h"
#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/oserror.h"
#include "util/posix/spawn.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// One redirection file, closed when it leaves scope. An output file is made
// anew as a file of the runner's own (OpenOwnFile), never through a link that
// bears its name.
class RedirectionFile {
  public:
    RedirectionFile(const std::string& name, bool forWriting) {
        if (name.empty())
            return;
        try {
            Descriptor = forWriting ? static_cast<int>(OpenOwnFile(name, TOwnFileUse::Rewrite))
                                    : open(NativePath(name).c_str(), O_RDONLY | O_CLOEXEC);
        } catch (const EFileError& refused) {
            Failure = refused.Message();
            return;
        }
        if (Descriptor < 0)
            Failure = "Cannot open file \"" + DisplayPath(name) + "\". " + LastOSErrorText();
    }
    ~RedirectionFile() {
        if (Descriptor >= 0)
            close(Descriptor);
    }
    RedirectionFile(const RedirectionFile&) = delete;
    RedirectionFile& operator=(const RedirectionFile&) = delete;

    int Descriptor = -1;
    std::string Failure; // empty unless the file could not be opened
};

} // namespace

// No console windows here: the title that finds one on Windows is not needed.
TExecOutcome RunChildProcess(const TExecSettings& settings, const std::string&,
                             const std::function<bool()>& stopRequested) {
    // Each file is tried, also after an earlier one has failed. Standard
    // error sharing the output's file shares its descriptor, so that the lines
    // of both keep their order.
    const bool merged = !settings.ErrorFile.empty() && settings.ErrorFile == settings.OutputFile;
    RedirectionFile input(settings.InputFile, false);
    RedirectionFile output(settings.OutputFile, true);
    RedirectionFile error(merged ? std::string() : settings.ErrorFile, true);
    for (const RedirectionFile* file : {&input, &output, &error})
        if (!file->Failure.empty())
            return TExecOutcome::NotStarted(TStartFailure::RedirectionFile, file->Failure);
    const StandardStreams streams{input.Descriptor, output.Descriptor,
                                  merged ? output.Descriptor : error.Descriptor};

    const std::vector<std::string> arguments = SplitCommandLine(settings.Path);
    if (arguments.empty())
        return TExecOutcome::NotStarted(TStartFailure::Program, "No program named");
    const std::string& name = settings.Program.empty() ? arguments.front() : settings.Program;
    const std::string program = FindProgram(name, "", true);
    if (program.empty())
        return TExecOutcome::NotStarted(TStartFailure::Program, "Not found or not a program");
    const std::string folder = settings.Folder.empty() ? "" : NativePath(settings.Folder);
    const pid_t child = SpawnChild(program, arguments, folder, streams);
    if (child < 0)
        return TExecOutcome::NotStarted(TStartFailure::Program, LastOSErrorText());
    return AwaitChild(child, stopRequested);
}
