// The load check's search folders and its walk through modules, on files of
// the test's own: the machine and the IDE's settings are given, not read.

#include "engine/load_check.h"

#include "sample/standins/pe_dll.h"
#include "tests/support/file_attributes.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// Each test lays out module files under Dir, fills Settings where the IDE's PATH matters, and runs
// Check or IdeLoadContext on them. The expected lines are compared word for word, so the wording
// of the messages is part of what is tested.
class LoadCheckTest : public testing::Test {
  protected:
    TempFolder Dir;
    std::map<std::pair<std::string, std::string>, std::string> Settings; // (key, name) -> text
    RecompileRequest Request;

    // The folders sys32 and ide/Bin of the 32-bit IDE are not made here, yet they are expected in
    // its search list, so the list may name folders that do not exist.
    LoadCheckTest() {
        Request.CompilerTitle = "Embarcadero RAD Studio 13 Florence (Delphi, C++)";
        Request.SysProps.RootDir = Dir / "ide";
        Request.SysProps.EnvironmentKey = "Env";
        for (const char* folder : {"ide/bin64", "sys", "win", "inherited", "own"})
            Dir.MakeFolder(folder);
    }
    // The reader looks into Settings at each call, so a test can change a setting between two
    // contexts. Environment never has a value, which leaves a macro such as $(NOPE) without one.
    // The inherited PATH carries a leading blank, quotes and empty entries on purpose: just one
    // folder may come out of it.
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
    // Every module is built with the same inner name, x.bpl, so the names in the expected lines
    // can come only from the file names and the import lists. Passing false for x64 makes a 32-bit
    // module.
    void Module(const std::string& relative, std::vector<StandInImport> imports, bool x64 = true) {
        Dir.Write(relative, StandInDllBytes({x64, "x.bpl", std::move(imports), "text"}));
    }
    // Joins path and role into one text, so a single comparison checks the folders, their roles
    // and their order.
    std::vector<std::string> Folders(const TLoadContext& context) const {
        std::vector<std::string> folders;
        for (const TSearchFolder& folder : context.Folders)
            folders.push_back(folder.Path + " (" + folder.Role + ")");
        return folders;
    }
    // Clears Log first, so a test that checks twice finds only the lines of the latest walk. The
    // context is built anew each time and is always that of the 64-bit IDE. The bpl folder is
    // handed over separately and is not searched: a module found there only changes the advice in
    // the message.
    TLoadVerdict Check(const std::string& package) {
        Log.clear();
        return CheckPackagesLoad({{Dir / package, ""}}, IdeLoadContext(Request, true, Machine()),
                                 Dir / "bpl",
                                 [this](const std::string& line) { Log += line + "\n"; });
    }
    std::string Log;
    const std::string Prefix =
        "pkg.bpl will not load in Embarcadero RAD Studio 13 Florence (64-bit): ";
};

TEST_F(LoadCheckTest, SearchesTheIdesFolderTheSystemTheWindowsFolderThenItsPath) {
    EXPECT_EQ(Folders(IdeLoadContext(Request, true, Machine())),
              (std::vector<std::string>{Dir / "ide" + "\\bin64 (the IDE's program folder)",
                                        Dir / "sys" + " (the system folder)",
                                        Dir / "win" + " (the Windows folder)",
                                        Dir / "inherited" + " (the IDE's PATH)"}));
    // The 64-bit IDE's own PATH comes first, $(PATH) is the inherited one.
    Settings[{"Env", "PATH"}] = "never used";
    // The 64-bit IDE reads its setting from the environment key with " x64" behind it, so the
    // value under plain Env must not show up. The macro is spelled $(Path) to show that letter
    // case does not matter in its name.
    Settings[{"Env x64", "PATH"}] = (Dir / "own") + ";$(Path)";
    const TLoadContext own = IdeLoadContext(Request, true, Machine());
    // Entries 0 to 2 are the program, system and Windows folders, so the IDE's PATH starts at 3.
    // With own and inherited that makes five, and the count shows that nothing else slipped in.
    EXPECT_EQ(own.Folders[3].Path, Dir / "own");
    EXPECT_EQ(own.Folders[4].Path, Dir / "inherited");
    EXPECT_EQ(own.Folders.size(), 5u);
    // The 32-bit IDE reads only "Environment Variables"; one it cannot expand is passed over.
    Settings[{"Env", "PATH"}] = "$(NOPE);" + (Dir / "own");
    const TLoadContext passed = IdeLoadContext(Request, false, Machine());
    EXPECT_EQ(passed.Folders[0].Path, Dir / "ide" + "\\Bin");
    EXPECT_EQ(passed.Folders[1].Path, Dir / "sys32");
    // One macro without a value discards the whole setting, not just its own entry: the own folder
    // behind the semicolon is lost too, and the inherited PATH takes its place.
    EXPECT_EQ(passed.Folders.back().Path, Dir / "inherited");
    EXPECT_EQ(passed.LogLines, std::vector<std::string>{
                                   "Passed over the IDE's \"PATH\" = \"$(NOPE);" + (Dir / "own") +
                                   "\" of HKEY_CURRENT_USER\\Env: $(NOPE) has no value; the "
                                   "inherited PATH is used"});
}

TEST_F(LoadCheckTest, FollowsImportsAndNamesEachModuleThatWillNotLoad) {
    // The six imports cover the different outcomes: two Windows modules that have no file here,
    // one that is found, two files that are no package, and one that lies only in the bpl folder.
    Module("ide/bin64/pkg.bpl", {"KERNEL32.dll", "api-ms-win-core-file-l1-1-0.dll", "dep.bpl",
                                 "broken.bpl", "program.bpl", "missing.bpl"});
    Module("sys/dep.bpl", {"deeper.bpl"});
    Module("inherited/deeper.bpl", {"dep.bpl"}); // a loop ends where it began
    Dir.Write("win/broken.bpl", "MZ");
    // An executable image that is no DLL: its characteristics without the DLL flag.
    Dir.Write("win/program.bpl",
              StandInDllBytes({true, "p", {}, ""}).replace(0x56, 2, std::string("\x22\0", 2)));
    Dir.MakeFolder("bpl");
    Module("bpl/missing.bpl", {});

    const TLoadVerdict verdict = Check("ide\\bin64\\pkg.bpl");

    const std::string prefix =
        "pkg.bpl will not load in Embarcadero RAD Studio 13 Florence (64-bit): ";
    // The package is listed once, although three of its imports fail.
    EXPECT_EQ(verdict.NotLoading, std::vector<std::string>{"pkg.bpl"});
    // The problems come in the order of the imports. For missing.bpl the advice names the bpl
    // folder, because a file of that name lies there, and not the general "install it".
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
    // pkg.bpl does not import deeper.bpl itself, so the line has to give the way to it through
    // dep.bpl.
    EXPECT_NE(Log.find("  deeper.bpl (needed by dep.bpl, which pkg.bpl needs): " +
                       DisplayPath(Dir / "inherited\\deeper.bpl") + " (the IDE's PATH)\n"),
              std::string::npos)
        << Log;
}

// The loader passes over a module of the other machine and looks on.
TEST_F(LoadCheckTest, AModuleOfTheOtherBitnessIsPassedOver) {
    // The system folder comes before the PATH, so the 32-bit rtl.bpl is met first. The check must
    // go on to the 64-bit one behind it instead of stopping at the first file of that name.
    Module("ide/bin64/pkg.bpl", {"rtl.bpl"});
    Module("sys/rtl.bpl", {}, false);
    Module("inherited/rtl.bpl", {});

    EXPECT_TRUE(Check("ide\\bin64\\pkg.bpl").Passed());
    EXPECT_NE(Log.find("  rtl.bpl (needed by pkg.bpl): " + DisplayPath(Dir / "inherited\\rtl.bpl") +
                       " (the IDE's PATH)\n"),
              std::string::npos)
        << Log;

    // Only the other IDE's module: named, and left to that IDE.
    Dir.Write("inherited/rtl.bpl", "");
    std::filesystem::remove(Dir.Path("inherited/rtl.bpl"));
    // With the 64-bit file gone the 32-bit one is still no match, but the message names it, so the
    // reader learns why a file that is plainly there was not taken.
    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
              std::vector<std::string>{
                  Prefix + "rtl.bpl not found as a 64-bit module, only as a 32-bit module " +
                  DisplayPath(Dir / "sys\\rtl.bpl") +
                  ", which the loader passes over (needed by pkg.bpl); leave that one to the "
                  "IDE it is built for, and install the 64-bit rtl.bpl, or add the folder that "
                  "holds it to the IDE's PATH"});

    // The package itself is loaded by its path: there is no other to find.
    Module("ide/bin64/pkg.bpl", {}, false);
    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
              std::vector<std::string>{Prefix + DisplayPath(Dir / "ide\\bin64\\pkg.bpl") +
                                       " is a 32-bit module; put a 64-bit module of that name "
                                       "in its place"});
}

// What a delay-loaded module lacks fails only its first call: a warning.
TEST_F(LoadCheckTest, WhatADelayLoadedModuleLacksIsAWarning) {
    StandInDll pkg(true, "pkg.bpl", {"dep.bpl"});
    // Two ways to fail at a first call: dbghelp.dll has no file at all, while old.bpl is found but
    // does not export the function asked for.
    pkg.DelayImports = {"dbghelp.dll", {"old.bpl", {"@Old@Gone$qqrv"}}};
    Dir.Write("ide/bin64/pkg.bpl", StandInDllBytes(pkg));
    Module("sys/old.bpl", {});
    Module("sys/dep.bpl", {});

    const TLoadVerdict verdict = Check("ide\\bin64\\pkg.bpl");

    // Warnings alone do not stop the package from passing.
    EXPECT_TRUE(verdict.Passed());
    const std::string warning = "pkg.bpl loads in Embarcadero RAD Studio 13 Florence (64-bit), "
                                "but a first call may fail: ";
    EXPECT_EQ(verdict.Warnings,
              (std::vector<std::string>{
                  warning + "dbghelp.dll not found (needed by pkg.bpl); install it, or add the "
                            "folder that holds it to the IDE's PATH",
                  warning + "the procedure entry point @Old@Gone$qqrv could not be located in " +
                      DisplayPath(Dir / "sys\\old.bpl") +
                      " (needed by pkg.bpl); pkg.bpl was built against another version of "
                      "old.bpl: install the old.bpl it was built against, or rebuild pkg.bpl"}));
    EXPECT_NE(Log.find("  dbghelp.dll (needed by pkg.bpl), loaded at its first call: not found\n"),
              std::string::npos)
        << Log;

    // Needed at the start by another module, the same module fails the load.
    Module("sys/dep.bpl", {"dbghelp.dll"});
    // dbghelp.dll is now reached twice, by the delayed import of pkg.bpl and by the ordinary one
    // of dep.bpl. The ordinary one decides, and the problem names dep.bpl as the module that needs
    // it.
    const TLoadVerdict needed = Check("ide\\bin64\\pkg.bpl");
    EXPECT_EQ(needed.Problems,
              std::vector<std::string>{Prefix +
                                       "dbghelp.dll not found (needed by dep.bpl, which pkg.bpl "
                                       "needs); install it, or add the folder that holds it to "
                                       "the IDE's PATH"});
}

TEST_F(LoadCheckTest, OnlyTheApiSetsWindowsDefinesArePresentWithoutAFile) {
    // The first three must pass although no file has their name: one in capitals, one without
    // ".dll" and one with the ext-ms prefix. The last has the right form but is no set that
    // Windows defines, so the form of a name alone is not enough.
    Module("ide/bin64/pkg.bpl", {"API-MS-WIN-CORE-FILE-L1-2-4.dll", "api-ms-win-core-synch-l1-2-0",
                                 "ext-ms-win-gdi-dc-l1-2-0.dll", "api-ms-win-made-up-l1-1-0.dll"});

    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
              std::vector<std::string>{Prefix +
                                       "api-ms-win-made-up-l1-1-0.dll not found (needed by "
                                       "pkg.bpl); install it, or add the folder that holds it to "
                                       "the IDE's PATH"});
}

// Each imported function must be exported by the module found, forwarders
// followed to their modules; the line names the first missing one as the
// loader does, in its mangled form.
TEST_F(LoadCheckTest, NamesTheFirstEntryPointTheModuleFoundLacks) {
    // An export is a name and the target it is forwarded to, where "" means that the module has
    // the function itself. Imported lists what pkg.bpl asks of rtl.bpl.
    struct Case {
        const char* Name;
        std::vector<StandInExport> RtlExports;
        std::vector<std::string> Imported;
        std::string Problem; // "" for none; <rtl> stands for rtl.bpl's path
    };
    const std::string rebuild = "; pkg.bpl was built against another version of rtl.bpl: "
                                "install the rtl.bpl it was built against, or rebuild pkg.bpl";
    // In "Missing" two of three functions are absent: Gone is named, being first, and Lost is only
    // counted as "1 more". A target such as moved.Moved means the function Moved of moved.dll. In
    // the loop, rtl.bpl forwards to loop.dll, which forwards back to rtl.bpl, and a limit of 32
    // ends it. NTDLL is Windows' own module, so its function counts as present without a file.
    const std::vector<Case> cases = {
        {"Present", {{"@System@Halt0$qqrv", ""}}, {"@System@Halt0$qqrv", "StandInPackage"}, ""},
        {"Missing",
         {{"@System@Halt0$qqrv", ""}},
         {"@System@Halt0$qqrv", "@System@Gone$qqrv", "@System@Lost$qqrv"},
         "the procedure entry point @System@Gone$qqrv could not be located in <rtl> (needed by "
         "pkg.bpl); nor 1 more of its imports from rtl.bpl" +
             rebuild},
        {"ForwardedToAModuleThatHasIt", {{"Moved", "moved.Moved"}}, {"Moved"}, ""},
        {"ForwardedToAModuleThatLacksIt",
         {{"Moved", "moved.Gone"}},
         {"Moved"},
         "the procedure entry point Moved could not be located in <rtl>: it is forwarded to " +
             DisplayPath(Dir / "sys\\moved.dll") + ", which lacks it (needed by pkg.bpl)" +
             rebuild},
        {"ForwardedToAMissingModule",
         {{"Moved", "nowhere.Moved"}},
         {"Moved"},
         "the procedure entry point Moved could not be located in <rtl>: it is forwarded to "
         "\"nowhere.Moved\", and nowhere.dll is not found (needed by pkg.bpl)" +
             rebuild},
        {"ForwardedInALoop",
         {{"Loop", "loop.Loop"}},
         {"Loop"},
         "the procedure entry point Loop could not be located in <rtl>: it is forwarded in a "
         "loop (32 times, the last time to \"loop.Loop\") (needed by pkg.bpl)" +
             rebuild},
        {"ForwardedToWindows", {{"Heap", "NTDLL.RtlAllocateHeap"}}, {"Heap"}, ""},
    };
    StandInDll moved(true, "moved.dll");
    moved.Exports = {{"Moved", ""}};
    Dir.Write("sys/moved.dll", StandInDllBytes(moved));
    StandInDll loop(true, "loop.dll");
    // The module name here has a dot of its own, so the target must be split at its last dot:
    // rtl.bpl and Loop.
    loop.Exports = {{"Loop", "rtl.bpl.Loop"}};
    Dir.Write("sys/loop.dll", StandInDllBytes(loop));
    // Each case writes rtl.bpl and pkg.bpl over those of the case before, while moved.dll and
    // loop.dll stay the same for all of them.
    for (const Case& c : cases) {
        StandInDll rtl(true, "rtl.bpl");
        rtl.Exports = c.RtlExports;
        Dir.Write("sys/rtl.bpl", StandInDllBytes(rtl));
        Module("ide/bin64/pkg.bpl", {{"rtl.bpl", c.Imported}});
        std::string problem = c.Problem;
        // The path depends on the test's temporary folder, so it is put in here; 5 is the length
        // of "<rtl>".
        if (const std::size_t at = problem.find("<rtl>"); at != std::string::npos)
            problem.replace(at, 5, DisplayPath(Dir / "sys\\rtl.bpl"));
        EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
                  problem.empty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{Prefix + problem})
            << c.Name;
    }
    // The module an export is forwarded to is loaded, and checked, too.
    StandInDll rtl(true, "rtl.bpl");
    rtl.Exports = {{"Moved", "moved.Moved"}};
    Dir.Write("sys/rtl.bpl", StandInDllBytes(rtl));
    Module("ide/bin64/pkg.bpl", {{"rtl.bpl", {"Moved"}}});
    Check("ide\\bin64\\pkg.bpl");
    EXPECT_NE(Log.find("  moved.dll (needed by pkg.bpl), forwarded from rtl.bpl: " +
                       DisplayPath(Dir / "sys\\moved.dll") + " (the system folder)\n"),
              std::string::npos)
        << Log;
    StandInDll needing(true, "moved.dll", {"gone.dll"});
    // The export has to stay, or the forwarded function itself would be missing and its problem
    // would be reported as well. As it is, only the new import gone.dll can fail, which shows that
    // a module reached through a forwarder has its own imports checked.
    needing.Exports = {{"Moved", ""}};
    Dir.Write("sys/moved.dll", StandInDllBytes(needing));
    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
              std::vector<std::string>{Prefix +
                                       "gone.dll not found (needed by moved.dll, which pkg.bpl "
                                       "needs); install it, or add the folder that holds it to "
                                       "the IDE's PATH"});
}

// Files an attacker lays in the search: each named, none read without end.
TEST_F(LoadCheckTest, AHostileImportIsNamedAndNeverFollowed) {
    // The first three names hold a path or "..", so they must be refused as names, before they are
    // joined to a search folder. The fourth is a proper name, and the trouble lies in the file
    // behind it.
    Module("ide/bin64/pkg.bpl", {"..\\..\\..\\dev\\zero", "/dev/zero", "..", "pipe.bpl"});
    // Opening a pipe that nobody writes to can block for ever, so the check has to see that it is
    // no regular file before it reads. Where no pipe can be made, the module is simply not found,
    // and the expected line changes with it.
    const bool pipe = MakePipe(Dir.Path("sys/pipe.bpl"));
    // The advice is to replace pkg.bpl, since the bad names stand in its own import table and no
    // other file could cure them.
    const std::string replace = "; replace " + DisplayPath(Dir / "ide\\bin64\\pkg.bpl");
    std::vector<std::string> expected = {
        Prefix + "\"..\\..\\..\\dev\\zero\" is not a module name (needed by pkg.bpl)" + replace,
        Prefix + "\"/dev/zero\" is not a module name (needed by pkg.bpl)" + replace,
        Prefix + "\"..\" is not a module name (needed by pkg.bpl)" + replace,
        Prefix + (pipe ? "Cannot read file \"" + DisplayPath(Dir / "sys\\pipe.bpl") +
                             "\". It is not a regular file"
                       : "pipe.bpl not found (needed by pkg.bpl); install it, or add the folder "
                         "that holds it to the IDE's PATH")};
    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems, expected);
}

// "<prefix><number>.bpl"
std::string Numbered(const char* prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    name += ".bpl";
    return name;
}

// A chain of modules thousands long is walked without recursion, and its
// lines name the nearest few modules and the package.
TEST_F(LoadCheckTest, ALongChainIsWalkedAndNamedShort) {
    constexpr int length = 2000;
    Module("ide/bin64/pkg.bpl", {"m1.bpl"});
    // Writes m1 to m1999, each importing the next. m2000.bpl is asked for by the last one but
    // never written, so the only problem lies at the far end of the chain.
    for (int i = 1; i < length; ++i)
        Module(Numbered("sys/m", i), {Numbered("m", i + 1)});

    std::string chain = " (needed by m1999.bpl";
    // Runs from 1998 down to 1992, seven modules, which with m1999 makes the eight nearest. Of the
    // 1999 modules in the chain that leaves m1 to m1991, the 1991 that the next line only counts.
    for (int i = 1998; i > 1991; --i)
        chain += ", which m" + std::to_string(i) + ".bpl needs";
    chain += ", which 1991 more modules need in turn, which pkg.bpl needs)";
    EXPECT_EQ(Check("ide\\bin64\\pkg.bpl").Problems,
              std::vector<std::string>{Prefix + "m2000.bpl not found" + chain +
                                       "; install it, or add the folder that holds it to the "
                                       "IDE's PATH"});
}

} // namespace
