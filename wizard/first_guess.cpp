/*
 * Guesses the compiler from the library folders in workDir, walking the IDE table from its start
 * and testing x32 before x64.
 */
#include "util/filesets.h"
#include "wizard/ide_catalogue.h"

TFirstGuess GuessCompiler(const std::string& workDir) {
    for (int ide = 0; ide < IdeCount; ++ide) {
        const std::string libFolder =
            workDir + "LibD" + std::to_string(IdeVersions[ide].CompilerNumber);
        if (IsDirectory(libFolder))
            return {ide, PlatformIndex(Platform::X32)};
        if (IsDirectory(libFolder + "x64"))
            return {ide, PlatformIndex(Platform::X64)};
    }
    return {};
}
