/*
 * Writes the opening lines of the run log from the request, one WriteLog call for each line, so
 * the order of the calls is the order in the log. Add-ons that are switched off leave no line.
 */
#include "engine/log_header.h"

#include "engine/library_version.h"
#include "engine/local_date_time.h"
#include "engine/run_log.h"
#include "util/fs.h"

#include <string>

namespace {

// Any index but 1 and 2 adds nothing, so the compiler title then stands alone.
std::string PlatformSuffix(int platformIndex) {
    switch (platformIndex) {
    case 1:
        return " x64";
    case 2:
        return " OSX32";
    default:
        return {};
    }
}

// The version file of the sources, else that of the library folder.
std::string LibraryVersionText(const RecompileRequest& request) {
    // The first file that exists wins. WorkDir is joined without a delimiter, so it must end with
    // one.
    for (const std::string& path : {request.WorkDir + "Source\\pvxVersion.inc",
                                    request.WorkDir + request.LibDir + "\\pvxVersion.inc"})
        if (FileExists(path))
            return ReadLibraryVersion(path);
    return MissingLibraryVersion;
}

} // namespace

void WriteLogHeader(const RecompileRequest& request, std::time_t now) {
    const std::string& workDir = request.WorkDir;
    WriteLog(workDir, LocalDateTimeText(now));
    WriteLog(workDir, "Compiler: " + request.CompilerTitle + PlatformSuffix(request.PlatformIndex));
    WriteLog(workDir, "Recompile version " + request.VersionText);
    WriteLog(workDir, "Vantrel FMX version: " + LibraryVersionText(request));
    WriteLog(workDir, "Vantrel FMX edition " + request.Edition);
    WriteLog(workDir, "Settings:");
    if (request.UseTee)
        WriteLog(workDir, "  " + request.TeeName);
    // Tested apart from UseTee, so either of the two lines can appear without the other.
    if (request.TeeAddOn)
        WriteLog(workDir, "  TeeChart library: " + DisplayPath(request.TeePath));
    if (request.UseMacrolet) {
        WriteLog(workDir, "  Macrolet");
        WriteLog(workDir, "  Macrolet library: " + DisplayPath(request.MacroletPath));
    }
    if (request.UseTabrix) {
        WriteLog(workDir, "  Tabrix 4");
        WriteLog(workDir, "  Tabrix 4 library: " + DisplayPath(request.TabrixPath));
    }
    WriteLog(workDir, "  WorkDir: " + DisplayPath(workDir));
}
