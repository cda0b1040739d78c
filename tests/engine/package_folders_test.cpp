// The run's package folders: the IDE's defaults, and its own settings with
// their macros expanded, or passed over with a reason.

#include "engine/package_folders.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Variables = std::map<std::string, std::string>;

// Stops before the bitness: Florence adds "32" or "64", and the sibling test adds "32" itself to
// reach the other platform's key.
const char* const LibraryKey = "Software\\Embarcadero\\BDS\\37.0\\Library\\Win";
const char* const EnvironmentKey = "Software\\Embarcadero\\BDS\\37.0\\Environment Variables";

// 13 Florence on the platform, as the catalogue fills it for "C:\Docs".
Trw_SysCompilerProps Florence(Platform platform) {
    // The default folders are computed here, not spelled out, so tests that compare with
    // ide.BplDir would follow a change in DefaultPackageFolders. DefaultPackageFoldersTest is what
    // pins their literal text.
    const TPackageFolders defaults =
        DefaultPackageFolders("C:\\Docs", "37.0", TPackageFolderLayout::Studio, platform);
    Trw_SysCompilerProps ide;
    ide.RootDir = "C:\\Studio\\37.0";
    ide.BplDir = defaults.BplDir;
    ide.DcpDir = defaults.DcpDir;
    ide.LibraryKey = LibraryKey + std::string(platform == Platform::X64 ? "64" : "32");
    ide.EnvironmentKey = EnvironmentKey;
    ide.SharedDir = IdeSharedFolder("C:\\Docs", "37.0");
    return ide;
}

// The IDE's settings and the process environment, made up in memory.
struct FakeSettings {
    std::map<std::string, TSettingValue> Values; // "key|name"
    Variables Environment;

    // Stores a value that exists and holds text. For a value of another type, fill Values directly
    // with the second flag false.
    void Put(const std::string& key, const std::string& name, const std::string& text) {
        Values[key + "|" + name] = {true, true, text};
    }
    // The reader's functions hold a pointer to this object, so it must outlive them. They look up
    // at the time of the call, so a later Put is seen. Names match in exact letter case: the case
    // that writes $(bdscommondir) passes only because the variable is asked for as BDSCOMMONDIR.
    TIdeSettingsReader Reader() const {
        return {
            .UserValue =
                [this](const std::string& key, const std::string& name) {
                    const auto found = Values.find(key + "|" + name);
                    // A default TSettingValue tells that there is no such value, which is
                    // different from a stored empty text.
                    return found == Values.end() ? TSettingValue{} : found->second;
                },
            .Environment = [this](const std::string& name) -> std::optional<std::string> {
                const auto found = Environment.find(name);
                // No variable and an empty one are kept apart here; the EmptyProcessVariable case
                // expects the empty one to be refused as having no value.
                if (found == Environment.end())
                    return std::nullopt;
                return found->second;
            },
        };
    }
};

// The layout decides more than the middle of the path: RadStudio gives "BPL" in capitals straight
// under the version, while Studio for X64 gives "Bpl" with a Win64 folder below it. The
// comparisons are exact, so letter case counts.
TEST(DefaultPackageFoldersTest, TheNineOlderIdesKeepRadStudioAndTheNewerOnesUseStudio) {
    const TPackageFolders xe4 =
        DefaultPackageFolders("C:\\Docs", "11.0", TPackageFolderLayout::RadStudio, Platform::X32);
    EXPECT_EQ(xe4.BplDir, "C:\\Docs\\RAD Studio\\11.0\\BPL");
    EXPECT_EQ(xe4.DcpDir, "C:\\Docs\\RAD Studio\\11.0\\DCP");
    const TPackageFolders florence =
        DefaultPackageFolders("C:\\Docs", "37.0", TPackageFolderLayout::Studio, Platform::X64);
    EXPECT_EQ(florence.BplDir, "C:\\Docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64");
    EXPECT_EQ(florence.DcpDir, "C:\\Docs\\Embarcadero\\Studio\\37.0\\Dcp\\Win64");
}

// The function gets no layout and has to tell it from the version text. 12.0 and 14.0 stand on the
// two sides of the switch.
TEST(IdeSharedFolderTest, IsRadStudioUpToXE5AndEmbarcaderoStudioFromXE6On) {
    EXPECT_EQ(IdeSharedFolder("C:\\Docs", "11.0"), "C:\\Docs\\RAD Studio\\11.0");
    EXPECT_EQ(IdeSharedFolder("C:\\Docs", "12.0"), "C:\\Docs\\RAD Studio\\12.0");
    EXPECT_EQ(IdeSharedFolder("C:\\Docs", "14.0"), "C:\\Docs\\Embarcadero\\Studio\\14.0");
    EXPECT_EQ(IdeSharedFolder("C:\\Docs", "37.0"), "C:\\Docs\\Embarcadero\\Studio\\37.0");
}

// One value of "Package DPL Output" and what must come of it. With neither ExpectedBpl nor Failure
// the default is used without a complaint. A case with a Failure needs a DplOutput, since the
// expected log line quotes it and cannot be built from null.
struct FolderCase {
    const char* Name;
    Platform OnPlatform;
    const char* DplOutput;               // nullptr: no such value
    Variables User;                      // under "Environment Variables"
    Variables Environment;               // of the process
    const char* ExpectedBpl;             // nullptr: the default
    const char* Failure;                 // why the value is passed over; nullptr: it is not
    const char* FailingFolder = nullptr; // the expanded folder the failure names
};

// Builds the reason as the log words it. Macro failures stand alone, because no folder came out of
// the expansion. For RelativeFolder, "Bpl\$(Platform)" expands to "Bpl\Win32", and the text says
// that this folder is not a full path. Call it only for a case that has a Failure.
std::string FailureText(const FolderCase& c) {
    if (!c.FailingFolder)
        return c.Failure;
    return "its folder " + DisplayPath(c.FailingFolder) + " " + c.Failure;
}

class ResolvePackageFoldersTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ResolvePackageFoldersTest, TakesTheIdesValueOrTellsWhyNot) {
    const FolderCase& c = GetParam();
    const Trw_SysCompilerProps ide = Florence(c.OnPlatform);
    FakeSettings settings;
    // Null leaves the value out altogether, while "" is stored as an empty text. Both must end in
    // the default with no line about a value passed over.
    if (c.DplOutput)
        settings.Put(ide.LibraryKey, "Package DPL Output", c.DplOutput);
    // The user's variables go under the IDE's registry key and the process's into a separate map,
    // so a case can give both the same name and show which one wins.
    for (const auto& [name, text] : c.User)
        settings.Put(EnvironmentKey, name, text);
    settings.Environment = c.Environment;

    // The empty braces pass no library folders, so no case here is refused for naming one of them;
    // PassesOverTheLibrarysOwnFolders covers that.
    const TResolvedPackageFolders resolved =
        ResolvePackageFolders(ide, c.OnPlatform, {}, settings.Reader());

    const std::string bpl = c.ExpectedBpl ? c.ExpectedBpl : ide.BplDir;
    EXPECT_EQ(resolved.Folders.BplDir, bpl);
    // No case stores a DCP value, so this folder must stay the default whatever happens to the BPL
    // one.
    EXPECT_EQ(resolved.Folders.DcpDir, ide.DcpDir);
    // The reason, if there is one, comes before the folder lines: PlainFolder gives two lines and
    // UnknownMacro three. The lists are compared whole, so an extra line or another order fails as
    // well.
    Lines expected;
    if (c.Failure)
        expected.push_back("Passed over the IDE's \"Package DPL Output\" = \"" +
                           std::string(c.DplOutput) + "\" of HKEY_CURRENT_USER\\" + ide.LibraryKey +
                           ": " + FailureText(c) + "; the default folder is used");
    expected.push_back("BPL folder: " + DisplayPath(bpl) +
                       (c.ExpectedBpl ? " (the IDE's \"Package DPL Output\")" : " (the default)"));
    expected.push_back("DCP folder: " + DisplayPath(ide.DcpDir) + " (the default)");
    EXPECT_EQ(resolved.LogLines, expected);
}

// The macro cases fix the order of the sources. For CommonDirOverriddenAndPlatform the user's
// D:\Shared beats both the process's F:\Process and the built-in shared folder, and $(PLATFORM) on
// X64 adds Win64, which gives D:\Shared\Bpl\Win64. An empty user value does not count as an
// override, so AnEmptyOverrideIsNone falls back to the shared folder. "D:Bpl" is refused because
// Windows reads it relative to the current folder of drive D.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvePackageFoldersTest,
    testing::Values(
        FolderCase{"NoValue", Platform::X32, nullptr, {}, {}, nullptr, nullptr},
        FolderCase{"EmptyValueMeansNone", Platform::X32, "", {}, {}, nullptr, nullptr},
        FolderCase{"PlainFolder", Platform::X32, "D:\\Packages", {}, {}, "D:\\Packages", nullptr},
        FolderCase{"CommonDirIsTheSharedFolder",
                   Platform::X32,
                   "$(BDSCOMMONDIR)\\Bpl",
                   {},
                   {},
                   "C:\\Docs\\Embarcadero\\Studio\\37.0\\Bpl",
                   nullptr},
        FolderCase{"CommonDirOverriddenAndPlatform",
                   Platform::X64,
                   "$(bdscommondir)\\Bpl\\$(PLATFORM)",
                   {{"BDSCOMMONDIR", "D:\\Shared"}},
                   {{"BDSCOMMONDIR", "F:\\Process"}},
                   "D:\\Shared\\Bpl\\Win64",
                   nullptr},
        FolderCase{"PlatformOnX32",
                   Platform::X32,
                   "D:\\Bpl\\$(Platform)",
                   {},
                   {},
                   "D:\\Bpl\\Win32",
                   nullptr},
        FolderCase{"AnEmptyOverrideIsNone",
                   Platform::X32,
                   "$(BDSCOMMONDIR)\\Bpl",
                   {{"BDSCOMMONDIR", ""}},
                   {},
                   "C:\\Docs\\Embarcadero\\Studio\\37.0\\Bpl",
                   nullptr},
        FolderCase{"BdsIsTheRootFolder",
                   Platform::X32,
                   "$(BDS)\\Packages",
                   {},
                   {},
                   "C:\\Studio\\37.0\\Packages",
                   nullptr},
        FolderCase{"UserVariableBeforeTheProcesss",
                   Platform::X32,
                   "$(OUT)\\Bpl",
                   {{"OUT", "E:\\User"}},
                   {{"OUT", "F:\\Process"}},
                   "E:\\User\\Bpl",
                   nullptr},
        FolderCase{"ProcessVariable",
                   Platform::X32,
                   "$(OUT)\\Bpl",
                   {},
                   {{"OUT", "F:\\Process"}},
                   "F:\\Process\\Bpl",
                   nullptr},
        FolderCase{"NetworkShare",
                   Platform::X32,
                   "\\\\server\\share\\Bpl",
                   {},
                   {},
                   "\\\\server\\share\\Bpl",
                   nullptr},
        FolderCase{"UnknownMacro",
                   Platform::X32,
                   "$(NOSUCH)\\Bpl",
                   {},
                   {},
                   nullptr,
                   "$(NOSUCH) has no value"},
        FolderCase{"EmptyProcessVariable",
                   Platform::X32,
                   "$(OUT)\\Bpl",
                   {},
                   {{"OUT", ""}},
                   nullptr,
                   "$(OUT) has no value"},
        FolderCase{"UnclosedMacro",
                   Platform::X32,
                   "$(BDS\\Bpl",
                   {},
                   {},
                   nullptr,
                   "a \"$(\" is not closed"},
        FolderCase{"RelativeFolder",
                   Platform::X32,
                   "Bpl\\$(Platform)",
                   {},
                   {},
                   nullptr,
                   "is not a full path",
                   "Bpl\\Win32"},
        FolderCase{"DriveWithoutRoot",
                   Platform::X32,
                   "D:Bpl",
                   {},
                   {},
                   nullptr,
                   "is not a full path",
                   "D:Bpl"},
        FolderCase{"ForbiddenCharacter",
                   Platform::X32,
                   "D:\\Bpl|Dcp",
                   {},
                   {},
                   nullptr,
                   "holds a character that folder names cannot hold",
                   "D:\\Bpl|Dcp"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.Name; });

// A value that names a file, or holds no text, is passed over too; each of the
// two settings is taken on its own.
TEST(ResolvePackageFoldersFileTest, PassesOverAFileAndAValueOfAnotherType) {
    // A real file is needed on disk, as the path's text alone does not show that it names a file.
    TempFolder folder;
    folder.Write("taken", "a file");
    const Trw_SysCompilerProps ide = Florence(Platform::X32);
    FakeSettings settings;
    settings.Put(ide.LibraryKey, "Package DPL Output", folder / "taken");
    // Set without Put, which would mark the value as text. The second flag, false, is what leads
    // to "it is not a string value".
    settings.Values[ide.LibraryKey + "|Package DCP Output"] = {true, false, ""};

    const TResolvedPackageFolders resolved =
        ResolvePackageFolders(ide, Platform::X32, {}, settings.Reader());

    EXPECT_EQ(resolved.Folders.BplDir, ide.BplDir);
    EXPECT_EQ(resolved.Folders.DcpDir, ide.DcpDir);
    const std::string keyName = "HKEY_CURRENT_USER\\" + ide.LibraryKey;
    // Each setting gives its reason and then the folder used, the BPL pair before the DCP pair.
    // The wrong type is reported without a folder, since there was no text to expand.
    EXPECT_EQ(resolved.LogLines,
              (Lines{"Passed over the IDE's \"Package DPL Output\" = \"" + (folder / "taken") +
                         "\" of " + keyName + ": its folder " + DisplayPath(folder / "taken") +
                         " is a file; the default folder is used",
                     "BPL folder: " + DisplayPath(ide.BplDir) + " (the default)",
                     "Passed over the IDE's \"Package DCP Output\" = \"\" of " + keyName +
                         ": it is not a string value; the default folder is used",
                     "DCP folder: " + DisplayPath(ide.DcpDir) + " (the default)"}));
}

TEST(ResolvePackageFoldersFileTest, TakesTheDcpValueOnItsOwn) {
    const Trw_SysCompilerProps ide = Florence(Platform::X64);
    FakeSettings settings;
    // The shared folder and the platform make this C:\Docs\Embarcadero\Studio\37.0\Dcp\Win64,
    // which is also the default DCP folder for X64.
    settings.Put(ide.LibraryKey, "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp\\$(Platform)");

    const TResolvedPackageFolders resolved =
        ResolvePackageFolders(ide, Platform::X64, {}, settings.Reader());

    EXPECT_EQ(resolved.Folders.BplDir, ide.BplDir);
    EXPECT_EQ(resolved.Folders.DcpDir, "C:\\Docs\\Embarcadero\\Studio\\37.0\\Dcp\\Win64");
    // The folder equals the default, so this line is the real proof that the setting was read and
    // used.
    EXPECT_EQ(resolved.LogLines.back(), "DCP folder: " + DisplayPath(resolved.Folders.DcpDir) +
                                            " (the IDE's \"Package DCP Output\")");
}

// A folder of the library's own is passed over however it is spelled: in
// other letter case, with a closing backslash, or through a link to it.
TEST(ResolvePackageFoldersFileTest, PassesOverTheLibrarysOwnFolders) {
    TempFolder library;
    library.MakeFolder("LibD37");
    // The installation folder comes first and then the list of build folders; the two lead to
    // different reasons in the log.
    const TLibraryFolders own{library.WorkDir(), {library / "LibD37"}};
    // Creating a link can need a privilege on Windows. With an error code the call reports the
    // failure instead of throwing, and the last case below then repeats the plain build folder.
    std::error_code noLinks;
    std::filesystem::create_directory_symlink(library.Path("LibD37"), library.Path("linked"),
                                              noLinks);
    const Trw_SysCompilerProps ide = Florence(Platform::X32);
    // The values go into the setting as they stand. The second differs from the real folder in
    // letter case and in its closing backslash, and the last may be a link, so a plain comparison
    // of texts would let both through.
    const struct {
        std::string Value;
        const char* Why;
    } cases[] = {
        {library / "LibD37", "is the library's own build folder"},
        {library / "libd37\\", "is the library's own build folder"},
        {library.Path(), "is the library's installation folder"},
        {noLinks ? library / "LibD37" : library / "linked", "is the library's own build folder"},
    };
    // Fresh settings for each case, so no value is left over from the one before.
    for (const auto& c : cases) {
        FakeSettings settings;
        settings.Put(ide.LibraryKey, "Package DPL Output", c.Value);
        const TResolvedPackageFolders resolved =
            ResolvePackageFolders(ide, Platform::X32, own, settings.Reader());
        EXPECT_EQ(resolved.Folders.BplDir, ide.BplDir) << c.Value;
        // Only the first line is compared, as the reason comes before the folder lines. It names
        // the folder as the setting spells it, not the target of the link.
        EXPECT_EQ(resolved.LogLines.front(),
                  "Passed over the IDE's \"Package DPL Output\" = \"" + c.Value +
                      "\" of HKEY_CURRENT_USER\\" + ide.LibraryKey + ": its folder " +
                      DisplayPath(c.Value) + " " + c.Why + "; the default folder is used");
    }
    // Only the build folder itself is refused: LibD37\Bpl lies inside it and is accepted, although
    // the test never creates it.
    FakeSettings elsewhere;
    elsewhere.Put(ide.LibraryKey, "Package DPL Output", library / "LibD37\\Bpl");
    EXPECT_EQ(ResolvePackageFolders(ide, Platform::X32, own, elsewhere.Reader()).Folders.BplDir,
              library / "LibD37\\Bpl");
}

} // namespace

// The sibling platform's folders, for the check that both platforms' packages
// do not share one: its settings under its own library key, else its default
// told from the entry's own, or nothing where the entry's does not tell it.
TEST(SiblingPackageFoldersTest, TakesTheOtherPlatformsSettingsOrItsDefaults) {
    FakeSettings settings;
    const TLibraryFolders library{"C:\\Lib\\", {}};
    // The two platforms are each other's sibling, so asking twice leads back to the start.
    EXPECT_EQ(SiblingPlatform(Platform::X32), Platform::X64);
    EXPECT_EQ(SiblingPlatform(Platform::X64), Platform::X32);

    const Trw_SysCompilerProps x64 = Florence(Platform::X64);
    // Nothing is stored yet, so in both directions the answer has to come from the folders of the
    // entry itself.
    const TPackageFolders fromX32 =
        SiblingPackageFolders(Florence(Platform::X32), Platform::X32, library, settings.Reader());
    EXPECT_EQ(fromX32.BplDir, x64.BplDir);
    EXPECT_EQ(fromX32.DcpDir, x64.DcpDir);
    const TPackageFolders fromX64 =
        SiblingPackageFolders(Florence(Platform::X64), Platform::X64, library, settings.Reader());
    EXPECT_EQ(fromX64.BplDir, Florence(Platform::X32).BplDir);
    EXPECT_EQ(fromX64.DcpDir, Florence(Platform::X32).DcpDir);

    // The sibling's own setting, read under its library key.
    settings.Put(std::string(LibraryKey) + "32", "Package DPL Output", "D:\\Shared\\Bpl");
    // The entry is the X64 one, whose own library key ends in 64, while the value lies under the
    // key ending in 32. Getting D:\Shared\Bpl therefore shows that the key is worked out for the
    // sibling.
    EXPECT_EQ(
        SiblingPackageFolders(Florence(Platform::X64), Platform::X64, library, settings.Reader())
            .BplDir,
        "D:\\Shared\\Bpl");

    // An entry whose folder does not lie below x32's tells no x32 default.
    Trw_SysCompilerProps elsewhere = Florence(Platform::X64);
    // Only the DCP folder is moved. The BPL setting stored above does not help here, and the
    // answer is an empty text, neither a guess nor an exception.
    elsewhere.DcpDir = "C:\\Elsewhere\\Dcp64";
    EXPECT_EQ(SiblingPackageFolders(elsewhere, Platform::X64, library, settings.Reader()).DcpDir,
              "");
}
