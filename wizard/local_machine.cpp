#include "util/errors.h"
#include "util/filesets.h"
#include "util/registry.h"
#include "wizard/ide_catalogue.h"

std::string ReadLocalMachineString(const std::string& key, const std::string& name) {
    // Without administrator rights the keys do not open: the value is then empty,
    // like that of an IDE that is not installed, and so is a value of another
    // type. A registry that cannot be read raises its error.
    TRegistry registry(TRootKey::LocalMachine);
    if (!registry.OpenKey(key, false))
        return {};
    const TRegistryDataType type = registry.GetDataType(name);
    return type == TRegistryDataType::String || type == TRegistryDataType::ExpandString
               ? registry.ReadString(name)
               : std::string();
}

std::string GetCommonDocsDir(const TLocalMachineReader& read) {
    try {
        return read("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                    "Common Documents");
    } catch (const ERegistryError&) {
        return {}; // the IDEs' entries carry the error, and a run reports it
    }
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
