/*
 * Takes the file locks of an installation and of an IDE, and turns a failed attempt into
 * EAnotherRun, whose message gives the holder's process number. The path from IdeLockPath is what
 * LockIde expects, and the caller owns the lock it gets back.
 */
#include "engine/run_locks.h"

#include "engine/run_checks.h"
#include "util/fs.h"
#include "util/registry.h"
#include "util/text.h"

#include <string_view>
#include <utility>

std::unique_ptr<TFileLock> LockInstallation(const std::string& workDir) {
    TLockAttempt attempt = TryLockFile(workDir + RunLockFileName);
    if (!attempt.Lock) {
        std::string folder = DisplayPath(workDir);
        // A folder that is only a separator keeps it, so the message still names something.
        if (folder.size() > 1 && (folder.ends_with('/') || folder.ends_with('\\')))
            folder.pop_back();
        throw EAnotherRun("Another recompile is running in " + folder + " (process " +
                          std::to_string(attempt.Holder) + ")");
    }
    return std::move(attempt.Lock);
}

std::string IdeLockPath(const Trw_SysCompilerProps& ide) {
    std::string name = "recompile " + LowerCaseAscii(ide.LibraryKey) + ".lock";
    // Separators become dashes so that the key stays one file name. The unsigned cast keeps bytes
    // above 0x7F from counting as control characters where char is signed.
    for (char& c : name)
        if (c == '\\' || c == '/')
            c = '-';
        else if (static_cast<unsigned char>(c) < 0x20 ||
                 std::string_view(":*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return UserDataFolder() + name;
}

std::unique_ptr<TFileLock> LockIde(const std::string& lockPath, const std::string& compilerTitle) {
    TLockAttempt attempt = TryLockFile(lockPath);
    if (!attempt.Lock)
        throw EAnotherRun("Another recompile is changing " + IdeName(compilerTitle) + " (process " +
                          std::to_string(attempt.Holder) + ")");
    return std::move(attempt.Lock);
}
