#pragma once

#include "engine/recompile_request.h"
#include "util/errors.h"
#include "util/file_lock.h"

#include <memory>
#include <string>

// The locks that keep runs apart: one per installation folder, held while a
// run may change the IDE and with it the run's journal, and one per IDE and
// platform, as runs of several installations share the IDE's folders and keys.

// The lock file in the installation folder that a run holds (TryLockFile).
inline constexpr const char* RunLockFileName = "recompile.lock";

// Another program's run holds the installation or an IDE that a run or a
// start needs: refused before it changes anything, which tells it apart
// from a run that failed.
class EAnotherRun : public Exception {
  public:
    using Exception::Exception;
};

// Takes the installation's lock; raises EAnotherRun "Another recompile is
// running in <folder> (process <number>)" when another program holds it.
std::unique_ptr<TFileLock> LockInstallation(const std::string& workDir);

// The lock file of the IDE and platform that a run changes, per user, named
// after the IDE's library key of the platform: in UserDataFolder (on Windows
// "%LOCALAPPDATA%\Vantrel FMX", natively the registry files' folder), e.g.
// "recompile software-embarcadero-bds-11.0-library-win32.lock".
std::string IdeLockPath(const Trw_SysCompilerProps& ide);
// Takes an IDE's lock (IdeLockPath), after the installation's: runs for one
// IDE and platform share its folders and keys, also from other installations
// of the library. Raises EAnotherRun "Another recompile is changing <IDE>
// (process <number>)", <IDE> named after the IDE list's item compilerTitle,
// when another program holds it.
std::unique_ptr<TFileLock> LockIde(const std::string& lockPath, const std::string& compilerTitle);
