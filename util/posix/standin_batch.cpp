/*
 * Carries out a batch file's text line by line: each line that is not blank is echoed behind a
 * prompt, then either changes the folder or runs a program in it to its end. The folder lives in
 * the batch object, so the process's own current folder stays as it was. A line that cannot be
 * carried out or a child that is not seen to end stops the batch, while a program's failing exit
 * code does not. The last line run gives the outcome.
 */
#include "util/posix/standin_batch.h"

#include "util/cmdline.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/text.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

constexpr std::uint32_t FailingStatus = 1;

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written <= 0)
            return; // the captured output is gone; the batch runs on regardless
        // write may take only part of the text; the rest goes round again.
        text.remove_prefix(static_cast<size_t>(written));
    }
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isblank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isblank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The folder of "cd /d folder", or nothing when the line is not such a command.
std::optional<std::string> ChangeFolderTarget(std::string_view line) {
    constexpr std::string_view command = "cd /d ";
    // Only this form changes the folder; a line such as "cd sub" is looked up as a program.
    if (!StartsWithTextAscii(line, command))
        return std::nullopt;
    std::string_view folder = Trimmed(line.substr(command.size()));
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
        folder = folder.substr(1, folder.size() - 2);
    return std::string(folder);
}

class StandInBatch {
  public:
    StandInBatch(const StandardStreams& streams, const std::function<bool()>& stopRequested)
        : Streams(streams), Output(streams.Output >= 0 ? streams.Output : STDOUT_FILENO),
          StopRequested(stopRequested), Folder(GetCurrentFolder()) {}

    TExecOutcome Run(const std::string& text) {
        // The outcome of a text with no lines to run: ended with exit code 0.
        TExecOutcome outcome{true, true, 0, TStartFailure::None, {}};
        for (const std::string_view rawLine : SplitLineViews(text)) {
            const std::string line(Trimmed(rawLine));
            if (line.empty())
                continue;
            // Asked before each line, so a stop between two programs starts no further one; the
            // code is 143, as for a child that SIGTERM ended.
            if (StopRequested())
                return {true, true, 128 + SIGTERM, TStartFailure::None, {}};
            WriteAll(Output, "\r\n" + Folder + ">" + line + "\r\n");
            outcome = RunLine(line);
            // Failed tells the batch's own failure from a program that exits with 1, after which
            // the next line still runs.
            if (Failed || !outcome.Ended)
                return outcome;
        }
        return outcome;
    }

  private:
    TExecOutcome RunLine(const std::string& line) {
        if (std::optional<std::string> target = ChangeFolderTarget(line))
            return ChangeFolder(*target);
        const std::vector<std::string> arguments = SplitCommandLine(line);
        // PATH is not searched: a bare name must be in the batch's folder.
        const std::string program = FindProgram(arguments.front(), Folder, false);
        if (program.empty())
            return Fail("Cannot run \"" + line + "\": no program of that name in \"" + Folder +
                        "\".");
        const pid_t child = SpawnChild(program, arguments, Folder, Streams);
        if (child < 0)
            return Fail("Cannot start \"" + program + "\".");
        return AwaitChild(child, StopRequested);
    }

    TExecOutcome ChangeFolder(const std::string& target) {
        const std::string native = NativePath(InFolder(Folder, target));
        if (!IsDirectory(native))
            return Fail("Cannot change to folder \"" + target + "\".");
        // "/work/" is kept as "/work", so joining a name adds no second slash; "/" alone stays
        // whole.
        Folder = native.size() > 1 && native.ends_with('/') ? native.substr(0, native.size() - 1)
                                                            : native;
        return {true, true, 0, TStartFailure::None, {}};
    }

    TExecOutcome Fail(const std::string& message) {
        WriteAll(Output, "Stand-in command interpreter: " + message + "\r\n");
        Failed = true;
        return {true, true, FailingStatus, TStartFailure::None, {}};
    }

    const StandardStreams Streams;
    const int Output;
    // A reference, so the caller's function must outlive the batch object.
    const std::function<bool()>& StopRequested;
    std::string Folder;
    bool Failed = false;
};

} // namespace

TExecOutcome RunStandInBatch(const std::string& batchFile, const StandardStreams& streams,
                             const std::function<bool()>& stopRequested) {
    std::string text;
    try {
        text = ReadFileBytes(batchFile);
    } catch (const EFileError&) {
        return {}; // as a batch file that does not exist: nothing started
    }
    // Outside the try, so an EFileError raised while the batch runs reaches the caller instead of
    // passing for a batch that never started.
    return StandInBatch(streams, stopRequested).Run(text);
}
