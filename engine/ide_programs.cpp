/*
 * Joins the IDE's root folder with its programs' fixed relative paths, without disk access.
 */
#include "engine/ide_programs.h"

std::string X64IdeProgram(const std::string& rootDir) {
    return rootDir + "\\bin64\\bds.exe";
}

std::vector<std::string> IdeProgramPaths(const std::string& rootDir) {
    return {rootDir + "\\bin\\bds.exe", X64IdeProgram(rootDir)};
}
