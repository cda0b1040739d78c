#include "util/filesets.h"
#include "wizard/ide_catalogue.h"

TFirstGuess GuessCompiler(const std::string& workDir) {
    for (int ide = 0; ide < IdeCount; ++ide) {
        const std::string libFolder = workDir + "LibD" + std::to_string(CompilerNumbers[ide]);
        if (IsDirectory(libFolder))
            return {ide, 0};
        if (IsDirectory(libFolder + "x64"))
            return {ide, 1};
    }
    return {};
}
