#pragma once

// The facts the wizard gathers about the machine when its window is created,
// on its fixed knowledge of the IDE versions (IdeVersions) and platforms.
// The window's lists come in as plain data, so all of it runs without a window.

#include "engine/recompile_request.h"
#include "wizard/compiler_props.h"
#include "wizard/ide_versions.h"
#include "wizard/version_text.h"
#include "wizard/work_dir.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Indexed by IDE index and platform index.
using TSysCompilerTable = std::array<std::array<Trw_SysCompilerProps, PlatformCount>, IdeCount>;

// Reads a string value under HKEY_LOCAL_MACHINE; empty when the key or value
// is missing, the key cannot be opened, or the value holds another type.
// Raises ERegistryError when the registry cannot be read (the native build's
// store file is not in its format, or cannot be opened).
using TLocalMachineReader =
    std::function<std::string(const std::string& key, const std::string& name)>;
std::string ReadLocalMachineString(const std::string& key, const std::string& name);

// The shared documents folder ("Common Documents" of the Explorer's shell
// folders), or empty, also when the registry cannot be read.
std::string GetCommonDocsDir(const TLocalMachineReader& read = ReadLocalMachineString);

// The text without one trailing backslash.
std::string StripTrailingBackslash(const std::string& text);

// Fills every entry of the IDE table: the known-packages key (x32: "Known
// Packages", x64: the 64-bit IDE's "Known Packages x64"), the IDE's "RootDir"
// from the registry, the default BPL and DCP folders and the IDE's shared
// folder below commonDocsDir, and the IDE's keys under HKEY_CURRENT_USER. The
// OSX32 entries of the IDEs without OSX32 stay empty. When the registry cannot
// be read, the IDE's entries keep the error in RootDirError, for a run to
// report instead of "not installed".
void FillSysCompilers(const std::string& commonDocsDir, TSysCompilerTable& sysCompilers,
                      const TLocalMachineReader& read = ReadLocalMachineString);

// The folders under workDir's "Res" (hidden ones left out), in listing order;
// itemIndex selects the first named "English" in any letter case, or is -1.
void FillLanguages(const std::string& workDir, std::vector<std::string>& items, int& itemIndex);

struct TFirstGuess {
    int CompilerIndex = 0;
    int PlatformIndex = 0;
};

// The oldest IDE whose library folder "LibD<n>" (x32) or "LibD<n>x64" (x64)
// is in workDir; XE4 on x32 when there is none.
TFirstGuess GuessCompiler(const std::string& workDir);

// What the machine says when the window is created, gathered in one place so
// the window's rules can run on facts made up in memory.
struct TMachineFacts {
    std::string VersionText;
    std::string WorkDir; // the wizard's own folder, ending in a backslash
    std::string SystemDir;
    std::string CommonDocsDir;
    TSysCompilerTable SysCompilers;
    std::vector<std::string> Languages;
    int LanguageIndex = -1; // the first "English", or -1
    TFirstGuess Guess;
};

// Reads the facts from the version, the registry and the disk below workDir.
TMachineFacts ReadMachineFacts(const std::string& workDir);
