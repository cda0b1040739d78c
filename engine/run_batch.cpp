#include "engine/run_batch.h"

#include "engine/run_log.h"
#include "util/fs.h"

TExecOutcome RunBatch(const std::string& workDir, const std::string& commandText) {
    WriteLog(workDir, " Execute: " + commandText);
    const std::string batchFile = workDir + "run.bat";
    if (FileExists(batchFile))
        RemoveFile(batchFile);
    WriteFileBytes(batchFile, commandText);
    // The runner redirects; the batch text holds no redirection of its own.
    const TExecOutcome outcome = ExecAndWait('"' + batchFile + '"', workDir + "log.txt");
    RemoveFile(batchFile);
    WriteLog(workDir, " Adding compile log");
    AppendCompileLog(workDir);
    return outcome;
}
