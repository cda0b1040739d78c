// The load check's search folders and its walk through modules, on files of
// the test's own: the machine and the IDE's settings are given, not read.

#include "engine/load_check.h"

#include "sample/standins/pe_dll.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class LoadCheckTest : public testing::Test {
  protected:
    TempFolder Dir;
    std::map<std::pair<std::string, std::string>, std::string> Settings; // (key, name) -> text
    RecompileRequest Request;

    LoadCheckTest() {
        Request.CompilerTitle = "Embarcadero RAD Studio 13 Florence (Delphi, C++)";
        Request.SysProps.RootDir = Dir / "ide";
        Request.SysProps.EnvironmentKey = "Env";
        for (const char* folder : {"ide/bin64", "sys", "win", "inherited", "own"})
            Dir.MakeFolder(folder);
    }
    TLoadMachine Machine() const {
        TIdeSettingsReader read;
        read.UserValue = [this](const std::string& key, const std::string& name) {
            const auto found = Settings.find({key, name});
            if (found == Settings.end())
                return TSettingValue{};
            return TSettingValue{true, true, found->second};
        };
        read.Environment = [](const std::string&) { return std::optional<std::string>(); };
        return {Dir / "sys32", Dir / "sys", Dir / "win", " \"" + (Dir / "inherited") + "\" ;; ",
                read};
    }
    void Module(const std::string& relative, std::vector<std::string> imports, bool x64 = true) {
        Dir.Write(relative, StandInDllBytes({x64, "x.bpl", std::move(imports), "text"}));
    }
    std::vector<std::string> Folders(const TLoadContext& context) const {
        std::vector<std::string> folders;
        for (const TSearchFolder& folder : context.Folders)
            folders.push_back(folder.Path + " (" + folder.Role + ")");
        return folders;
    }
    TLoadVerdict Check(const std::string& package) {
        Log.clear();
        return CheckPackagesLoad({{Dir / package, ""}}, IdeLoadContext(Request, true, Machine()),
                                 Dir / "bpl",
                                 [this](const std::string& line) { Log += line + "\n"; });
    }
    std::string Log;
};

TEST_F(LoadCheckTest, SearchesTheIdesFolderTheSystemTheWindowsFolderThenItsPath) {
    EXPECT_EQ(Folders(IdeLoadContext(Request, true, Machine())),
              (std::vector<std::string>{Dir / "ide" + "\\bin64 (the IDE's program folder)",
                                        Dir / "sys" + " (the system folder)",
                                        Dir / "win" + " (the Windows folder)",
                                        Dir / "inherited" + " (the IDE's PATH)"}));
    // The 64-bit IDE's own PATH comes first, $(PATH) is the inherited one.
    Settings[{"Env", "PATH"}] = "never used";
    Settings[{"Env x64", "PATH"}] = (Dir / "own") + ";$(Path)";
    const TLoadContext own = IdeLoadContext(Request, true, Machine());
    EXPECT_EQ(own.Folders[3].Path, Dir / "own");
    EXPECT_EQ(own.Folders[4].Path, Dir / "inherited");
    EXPECT_EQ(own.Folders.size(), 5u);
    // The 32-bit IDE reads only "Environment Variables"; one it cannot expand is passed over.
    Settings[{"Env", "PATH"}] = "$(NOPE);" + (Dir / "own");
    const TLoadContext passed = IdeLoadContext(Request, false, Machine());
    EXPECT_EQ(passed.Folders[0].Path, Dir / "ide" + "\\Bin");
    EXPECT_EQ(passed.Folders[1].Path, Dir / "sys32");
    EXPECT_EQ(passed.Folders.back().Path, Dir / "inherited");
    EXPECT_EQ(passed.LogLines, std::vector<std::string>{
                                   "Passed over the IDE's \"PATH\" = \"$(NOPE);" + (Dir / "own") +
                                   "\" of HKEY_CURRENT_USER\\Env: $(NOPE) has no value; the "
                                   "inherited PATH is used"});
}

TEST_F(LoadCheckTest, FollowsImportsAndNamesEachModuleThatWillNotLoad) {
    Module("ide/bin64/pkg.bpl", {"KERNEL32.dll", "api-ms-win-core-file-l1-1-0.dll", "dep.bpl",
                                 "broken.bpl", "program.bpl", "missing.bpl"});
    Module("sys/dep.bpl", {"deeper.bpl"});
    Module("inherited/deeper.bpl", {"dep.bpl"}); // a loop ends where it began
    Dir.Write("win/broken.bpl", "MZ");
    // An executable image that is no DLL: its characteristics without the DLL flag.
    Dir.Write("win/program.bpl",
              StandInDllBytes({true, "p", {}, ""}).replace(0x56, 2, std::string("\x22\0", 2)));
    Dir.MakeFolder("bpl");
    Dir.Write("bpl/missing.bpl", "");

    const TLoadVerdict verdict = Check("ide\\bin64\\pkg.bpl");

    const std::string prefix =
        "pkg.bpl will not load in Embarcadero RAD Studio 13 Florence (64-bit): ";
    EXPECT_EQ(verdict.NotLoading, std::vector<std::string>{"pkg.bpl"});
    EXPECT_EQ(verdict.Problems,
              (std::vector<std::string>{
                  prefix + DisplayPath(Dir / "win\\broken.bpl") +
                      " is not a package: the file ends inside its headers (needed by pkg.bpl); "
                      "replace it",
                  prefix + DisplayPath(Dir / "win\\program.bpl") +
                      " is not a package: it is a program, not a DLL (needed by pkg.bpl); "
                      "replace it",
                  prefix + "missing.bpl not found (needed by pkg.bpl); add " +
                      DisplayPath(Dir / "bpl") + " to the IDE's PATH"}));
    EXPECT_NE(Log.find("  KERNEL32.dll (needed by pkg.bpl): Windows' own module\n"),
              std::string::npos);
    EXPECT_NE(Log.find("  api-ms-win-core-file-l1-1-0.dll (needed by pkg.bpl): Windows' own"),
              std::string::npos);
    EXPECT_NE(Log.find("  deeper.bpl (needed by dep.bpl, which pkg.bpl needs): " +
                       DisplayPath(Dir / "inherited\\deeper.bpl") + " (the IDE's PATH)\n"),
              std::string::npos)
        << Log;
}

TEST_F(LoadCheckTest, AnX86ModuleForThe64BitIdeIsTheWrongMachine) {
    Module("ide/bin64/pkg.bpl", {"rtl.bpl"});
    Module("sys/rtl.bpl", {}, false);

    const TLoadVerdict verdict = Check("ide\\bin64\\pkg.bpl");

    ASSERT_EQ(verdict.Problems.size(), 1u);
    EXPECT_TRUE(verdict.Problems[0].ends_with(
        DisplayPath(Dir / "sys\\rtl.bpl") +
        " is a 32-bit module (needed by pkg.bpl); put a 64-bit module of that name in its place"));
}

} // namespace
