#include "util/errors.h"
#include "util/filesets.h"
#include "util/registry.h"
#include "wizard/ide_catalogue.h"

std::string ReadLocalMachineString(const std::string& key, const std::string& name) {
    // Without administrator rights the keys do not open: the value is then empty,
    // like that of an IDE that is not installed.
    try {
        TRegistry registry(TRootKey::LocalMachine);
        return registry.OpenKey(key, false) ? registry.ReadString(name) : std::string();
    } catch (const ERegistryError&) {
        return {};
    }
}

std::string GetCommonDocsDir(const TLocalMachineReader& read) {
    return read("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                "Common Documents");
}

TMachineFacts ReadMachineFacts(const std::string& workDir) {
    TMachineFacts facts;
    facts.VersionText = GetVersionText();
    facts.WorkDir = workDir;
    facts.SystemDir = GetSystemFolder();
    facts.CommonDocsDir = GetCommonDocsDir();
    FillSysCompilers(facts.CommonDocsDir, facts.SysCompilers);
    FillLanguages(workDir, facts.Languages, facts.LanguageIndex);
    facts.Guess = GuessCompiler(workDir);
    return facts;
}
