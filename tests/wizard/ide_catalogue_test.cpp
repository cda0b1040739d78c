// The IDE table and the registry facts it is built from.

#include "tests/util/registry_sandbox.h"
#include "util/errors.h"
#include "util/registry.h"
#include "wizard/ide_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(CompilerItemTextsTest, HaveTwoBlanksBeforeTheParenthesisUpToXE8) {
    for (int ide = 0; ide < IdeCount; ++ide) {
        const std::string text = IdeVersions[ide].ListText;
        // Index 4 is the last entry with two blanks, so the comparison checks both that they are
        // there up to 4 and that they are gone from 5 on.
        EXPECT_EQ(text.find("  (") != std::string::npos, ide <= 4) << text;
        // Holds for both spellings, since a text with two blanks also ends with one blank and the
        // parenthesis.
        EXPECT_TRUE(text.ends_with(" (Delphi, C++)")) << text;
    }
}

struct StripCase {
    const char* Text;
    const char* Expected;
};

class StripTrailingBackslashTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripTrailingBackslashTest, RemovesOneBackslashAtTheEnd) {
    EXPECT_EQ(StripTrailingBackslash(GetParam().Text), GetParam().Expected);
}

// Exactly one backslash goes: of two the first stays, a lone one leaves an empty text, and an
// empty text is accepted as it is.
INSTANTIATE_TEST_SUITE_P(Cases, StripTrailingBackslashTest,
                         ::testing::Values(StripCase{"C:\\Studio\\20.0\\", "C:\\Studio\\20.0"},
                                           StripCase{"C:\\Studio\\20.0\\\\", "C:\\Studio\\20.0\\"},
                                           StripCase{"C:\\Studio\\20.0", "C:\\Studio\\20.0"},
                                           StripCase{"\\", ""}, StripCase{"", ""}));

// The registry as a table of key and value name to text; records what was asked.
class FakeLocalMachine {
  public:
    std::map<std::string, std::string> Values; // "key|name" -> text
    // In the order of the calls, repeats included.
    std::vector<std::string> Asked;
    std::string StoreError; // raised by every read when set

    // The reader keeps a pointer to this object, so it must not outlive it. In return, values and
    // errors set after this call are still seen.
    TLocalMachineReader Reader() {
        return [this](const std::string& key, const std::string& name) {
            // Recorded before the error is raised, so failed reads are listed too.
            Asked.push_back(key + "|" + name);
            if (!StoreError.empty())
                throw ERegistryError(StoreError);
            // A missing value reads as an empty text and not as an error, as
            // ReadLocalMachineString does it.
            const auto it = Values.find(key + "|" + name);
            return it == Values.end() ? std::string() : it->second;
        };
    }
};

// Fills a table from the fake registry. The table lives as long as the test, so a second Fill
// meets what the first one left.
class FillSysCompilersTest : public ::testing::Test {
  protected:
    FakeLocalMachine Registry;
    // Indexed by IDE and then by platform: 0 is Win32, 1 is Win64 and 2 is OSX32.
    TSysCompilerTable Table;

    void Fill(const std::string& commonDocsDir) {
        FillSysCompilers(commonDocsDir, Table, Registry.Reader());
    }
};

TEST_F(FillSysCompilersTest, X32EntriesCarryTheKeyTheRootAndTheFolders) {
    Registry.Values["SOFTWARE\\Embarcadero\\BDS\\11.0|RootDir"] = "C:\\XE4\\";
    // Two backslashes at the end, of which one must remain in the root below.
    Registry.Values["SOFTWARE\\Embarcadero\\BDS\\20.0|RootDir"] = "C:\\Studio\\20.0\\\\";
    Fill("C:\\Users\\Public\\Documents");

    const Trw_SysCompilerProps& xe4 = Table[0][0];
    // The texts are compared with their capitals: the key that RootDir is read from begins with
    // SOFTWARE, the others with Software.
    EXPECT_EQ(xe4.KnownPackagesKey, "Software\\Embarcadero\\BDS\\11.0\\Known Packages");
    EXPECT_EQ(xe4.RootDir, "C:\\XE4");
    EXPECT_EQ(xe4.BplDir, "C:\\Users\\Public\\Documents\\RAD Studio\\11.0\\BPL");
    EXPECT_EQ(xe4.DcpDir, "C:\\Users\\Public\\Documents\\RAD Studio\\11.0\\DCP");
    EXPECT_EQ(xe4.IdeKey, "SOFTWARE\\Embarcadero\\BDS\\11.0");
    EXPECT_EQ(xe4.LibraryKey, "Software\\Embarcadero\\BDS\\11.0\\Library\\Win32");
    const Trw_SysCompilerProps& rio = Table[8][0];
    EXPECT_EQ(rio.KnownPackagesKey, "Software\\Embarcadero\\BDS\\20.0\\Known Packages");
    EXPECT_EQ(rio.RootDir, "C:\\Studio\\20.0\\");
    // An IDE that is not installed still has its entry, with an empty root.
    EXPECT_EQ(Table[1][0].RootDir, "");
    EXPECT_EQ(Table[1][0].BplDir, "C:\\Users\\Public\\Documents\\RAD Studio\\12.0\\BPL");
}

TEST_F(FillSysCompilersTest, ReadsEachIdesKeyByItsBdsNumber) {
    Fill("D");
    std::vector<std::string> keys;
    // Repeats in a row are folded into one, so an IDE may be read several times running. Coming
    // back to an earlier IDE would still show as an extra entry.
    for (const std::string& asked : Registry.Asked)
        if (keys.empty() || keys.back() != asked)
            keys.push_back(asked);
    // In table order. The numbers are no plain run: 13.0 is left out and 37.0 follows 23.0, so a
    // number cannot be computed from the index.
    const std::vector<std::string> expected = {
        "SOFTWARE\\Embarcadero\\BDS\\11.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\12.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\14.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\15.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\16.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\17.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\18.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\19.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\20.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\21.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\22.0|RootDir", "SOFTWARE\\Embarcadero\\BDS\\23.0|RootDir",
        "SOFTWARE\\Embarcadero\\BDS\\37.0|RootDir"};
    EXPECT_EQ(keys, expected);
}

TEST_F(FillSysCompilersTest, OtherPlatformsShareTheRootAndAddTheirSubFolder) {
    // Gives each IDE a root of its own, such as "C:\\IDE 20.0", so that a root taken from the
    // wrong IDE would show.
    for (const IdeVersion& ide : IdeVersions)
        Registry.Values[std::string("SOFTWARE\\Embarcadero\\BDS\\") + ide.BdsNumber + "|RootDir"] =
            std::string("C:\\IDE ") + ide.BdsNumber;
    Fill("C:\\Docs");
    for (int ide = 0; ide < IdeCount; ++ide) {
        const Trw_SysCompilerProps& x32 = Table[ide][0];
        const Trw_SysCompilerProps& x64 = Table[ide][1];
        // The 64-bit IDE's own list, used when the IDE has that edition.
        EXPECT_EQ(x64.KnownPackagesKey, std::string("Software\\Embarcadero\\BDS\\") +
                                            IdeVersions[ide].BdsNumber + "\\Known Packages x64");
        // The platforms differ in their package folders and not in the root, which belongs to the
        // IDE.
        EXPECT_EQ(x64.RootDir, x32.RootDir);
        EXPECT_EQ(x64.BplDir, x32.BplDir + "\\Win64");
        EXPECT_EQ(x64.DcpDir, x32.DcpDir + "\\Win64");
        const Trw_SysCompilerProps& osx = Table[ide][2];
        if (IdeVersions[ide].HasOSX32) {
            // OSX32 has folders but no list of known packages, so its key stays empty.
            EXPECT_EQ(osx.KnownPackagesKey, "");
            EXPECT_EQ(osx.RootDir, x32.RootDir);
            EXPECT_EQ(osx.BplDir, x32.BplDir + "\\OSX32");
            EXPECT_EQ(osx.DcpDir, x32.DcpDir + "\\OSX32");
        } else {
            // The joined text is empty only if all four parts are.
            EXPECT_EQ(osx.RootDir + osx.BplDir + osx.DcpDir + osx.KnownPackagesKey, "");
        }
    }
    // The loop compares entries with each other, so a mistake common to all platforms would pass
    // it; these lines pin full texts. Index 2 is BDS 14.0.
    EXPECT_EQ(Table[2][2].BplDir, "C:\\Docs\\RAD Studio\\14.0\\BPL\\OSX32");
    // Each platform's library path lies beside the others under the IDE's own key.
    EXPECT_EQ(Table[8][1].LibraryKey, "Software\\Embarcadero\\BDS\\20.0\\Library\\Win64");
    EXPECT_EQ(Table[2][2].LibraryKey, "Software\\Embarcadero\\BDS\\14.0\\Library\\OSX32");
    // The IDE's key is the same for its platforms and gets no sub-folder.
    EXPECT_EQ(Table[8][1].IdeKey, "SOFTWARE\\Embarcadero\\BDS\\20.0");
}

// The IDEs of today: their list texts, numbers, keys and package folders.
struct TodayCase {
    // The index into both IdeVersions and the table.
    int Ide;
    const char* ListText;
    // The number that the library folders carry too: LibD27x64 is guessed as index 9, LibD37x64 as
    // 12.
    int CompilerNumber;
    const char* Bds;
};

// Joins the fake registry and its table with one row of the cases.
class TodayIdesTest : public FillSysCompilersTest,
                      public ::testing::WithParamInterface<TodayCase> {};

TEST_P(TodayIdesTest, FollowTheNineWithStudioFoldersAnd64BitLists) {
    const TodayCase& c = GetParam();
    const std::string bds = c.Bds;
    // Only the IDE under test is given a root, with a trailing backslash that the table must drop.
    Registry.Values["SOFTWARE\\Embarcadero\\BDS\\" + bds + "|RootDir"] =
        "C:\\Studio\\" + bds + "\\";
    Fill("C:\\Docs");

    const IdeVersion& ide = IdeVersions[c.Ide];
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(ide.ListText, c.ListText);
    EXPECT_EQ(ide.CompilerNumber, c.CompilerNumber);
    EXPECT_TRUE(ide.HasX64);
    EXPECT_FALSE(ide.HasOSX32);
    const std::string user = "Software\\Embarcadero\\BDS\\" + bds;
    // From index 9 on the package folders lie under Embarcadero\\Studio and are spelt Bpl and Dcp;
    // up to 8 they lie under RAD Studio and are spelt BPL and DCP.
    const std::string studio = "C:\\Docs\\Embarcadero\\Studio\\" + bds;
    const Trw_SysCompilerProps& x32 = Table[c.Ide][0];
    EXPECT_EQ(x32.KnownPackagesKey, user + "\\Known Packages");
    EXPECT_EQ(x32.RootDir, "C:\\Studio\\" + bds);
    EXPECT_EQ(x32.BplDir, studio + "\\Bpl");
    EXPECT_EQ(x32.DcpDir, studio + "\\Dcp");
    EXPECT_EQ(x32.LibraryKey, user + "\\Library\\Win32");
    EXPECT_EQ(x32.EnvironmentKey, user + "\\Environment Variables");
    // The folder that holds Bpl and Dcp.
    EXPECT_EQ(x32.SharedDir, studio);
    const Trw_SysCompilerProps& x64 = Table[c.Ide][1];
    EXPECT_EQ(x64.KnownPackagesKey, user + "\\Known Packages x64");
    EXPECT_EQ(x64.BplDir, studio + "\\Bpl\\Win64");
    EXPECT_EQ(x64.DcpDir, studio + "\\Dcp\\Win64");
    EXPECT_EQ(x64.LibraryKey, user + "\\Library\\Win64");
    const Trw_SysCompilerProps& osx = Table[c.Ide][2];
    // None of these IDEs has OSX32, so the entry must be blank.
    EXPECT_EQ(osx.RootDir + osx.BplDir + osx.KnownPackagesKey, "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TodayIdesTest,
    ::testing::Values(
        TodayCase{9, "Embarcadero RAD Studio 10.4 Sydney (Delphi, C++)", 27, "21.0"},
        TodayCase{10, "Embarcadero RAD Studio 11 Alexandria (Delphi, C++)", 28, "22.0"},
        TodayCase{11, "Embarcadero RAD Studio 12 Athens (Delphi, C++)", 29, "23.0"},
        TodayCase{12, "Embarcadero RAD Studio 13 Florence (Delphi, C++)", 37, "37.0"}));

TEST_F(FillSysCompilersTest, TheNineKeepTheirRadStudioFoldersAndGetTheSharedFolderOfTheirTime) {
    Fill("C:\\Docs");
    EXPECT_EQ(Table[8][0].BplDir, "C:\\Docs\\RAD Studio\\20.0\\BPL");
    // For index 8 the shared folder is not the parent of BplDir, so the one cannot be derived from
    // the other. Index 1 has both under RAD Studio.
    EXPECT_EQ(Table[8][0].SharedDir, "C:\\Docs\\Embarcadero\\Studio\\20.0");
    // Taken from the Win64 entry, which shows that the shared folder gets no platform sub-folder.
    EXPECT_EQ(Table[1][1].SharedDir, "C:\\Docs\\RAD Studio\\12.0");
    EXPECT_EQ(Table[0][0].EnvironmentKey,
              "Software\\Embarcadero\\BDS\\11.0\\Environment Variables");
}

TEST_F(FillSysCompilersTest, WithoutSharedDocumentsTheFoldersStartAtRadStudio) {
    // Index 0 has no OSX32, so Fill has no new value for this entry and must blank it all the
    // same.
    Table[0][2].RootDir = "left over";
    Fill("");
    // The shared folder is put in front as it is, so an empty one leaves the path with a leading
    // backslash.
    EXPECT_EQ(Table[0][0].BplDir, "\\RAD Studio\\11.0\\BPL");
    EXPECT_EQ(Table[8][1].DcpDir, "\\RAD Studio\\20.0\\DCP\\Win64");
    EXPECT_EQ(Table[0][2].RootDir, "");
}

// Fill does not throw when the reader does: the message goes into the entries, where it tells an
// unreadable registry from an IDE that is not installed. Both have an empty root.
TEST_F(FillSysCompilersTest, ARegistryThatCannotBeReadIsEachEntrysErrorNotAnEmptyRoot) {
    Registry.StoreError = "HKEY_LOCAL_MACHINE.reg, line 4: unexpected text";
    Fill("C:\\Users\\Public\\Documents");
    for (int platform : {0, 1}) {
        EXPECT_EQ(Table[0][platform].RootDirError, Registry.StoreError);
        EXPECT_EQ(Table[8][platform].RootDirError, Registry.StoreError);
        EXPECT_EQ(Table[8][platform].RootDir, "");
    }
    // An entry for a platform that the IDE lacks stays blank, its error included.
    EXPECT_EQ(Table[0][2].RootDirError, "") << "XE4 has no OSX32";
    // With the registry readable again, a second Fill must take the old error away.
    Registry.StoreError.clear();
    Fill("C:\\Users\\Public\\Documents");
    EXPECT_EQ(Table[8][0].RootDirError, "");
}

// The real reader, on the registry of the build (Wine's, or the file store).
TEST(ReadLocalMachineStringTest, GivesTheTextOrEmptyWhenThereIsNone) {
    TRegistrySandbox sandbox;
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(sandbox.Key(), true));
    registry.WriteString("RootDir", "C:\\Studio\\20.0\\");
    registry.WriteDword("Number", 5);
    // The text comes back unchanged; the trailing backslash is dropped later, when the table is
    // filled.
    EXPECT_EQ(ReadLocalMachineString(sandbox.Key(), "RootDir"), "C:\\Studio\\20.0\\");
    // A leading backslash on the key makes no difference. GetCommonDocsDir passes its key in that
    // form.
    EXPECT_EQ(ReadLocalMachineString("\\" + sandbox.Key(), "RootDir"), "C:\\Studio\\20.0\\");
    EXPECT_EQ(ReadLocalMachineString(sandbox.Key(), "Missing"), "");
    // A number is not turned into the text "5"; a value of another type reads like a missing one.
    EXPECT_EQ(ReadLocalMachineString(sandbox.Key(), "Number"), "");
    // A missing key gives the same empty text as a missing value, without an exception.
    EXPECT_EQ(ReadLocalMachineString(sandbox.Key() + "\\Missing", "RootDir"), "");
}

TEST(GetCommonDocsDirTest, ReadsTheExplorersSharedDocumentsValue) {
    FakeLocalMachine registry;
    // The fake looks keys up by their exact text, so the leading backslash and the capitals must
    // be those that GetCommonDocsDir asks for.
    registry.Values["\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell "
                    "Folders|Common Documents"] = "C:\\Users\\Public\\Documents";
    EXPECT_EQ(GetCommonDocsDir(registry.Reader()), "C:\\Users\\Public\\Documents");
    registry.StoreError = "HKEY_LOCAL_MACHINE.reg, line 4: unexpected text";
    // The error is swallowed here and gives an empty folder, so a caller cannot tell it from a
    // missing value. FillSysCompilers reports it when it reads the roots from the same registry.
    EXPECT_EQ(GetCommonDocsDir(registry.Reader()), "");
}

} // namespace
