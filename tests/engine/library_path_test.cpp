/*
 * Checks how AddToLibraryPath appends a folder to the "Search Path" value of a library key,
 * working on the current user's registry under a randomly numbered key. Each table case writes its
 * starting value, makes the call with a TIdeChanges, and compares the returned line, the value and
 * recompile.log. It then rolls the changes back and expects the starting state again. A separate
 * test gives the value another registry type, which has to survive the call.
 */
#include "engine/package_registration.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"
#include "util/registry.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

const std::string Folder = "C:\\Vantrel FMX\\LibD18";

// Before decides whether Put runs at all: without it not even the key exists when the call is
// made. Added picks which of the two report lines is expected.
struct SearchPathCase {
    const char* Name;
    std::optional<std::string> Before; // nothing: no value
    std::string After;
    bool Added;
};

// A key of its own for each test, so tests can share the registry.
class LibraryPathTest : public testing::TestWithParam<SearchPathCase> {
  protected:
    TempFolder Dir;
    const std::string Key = "Software\\Vantrel FMX tests\\" +
                            std::to_string(std::random_device()()) + "\\Library\\Win32";

    void Put(const std::string& searchPath) const {
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString("Search Path", searchPath);
    }
    // Opens the key without creating it, so reading leaves no trace, and "(no key)" tells a
    // missing key from an empty value.
    std::string SearchPath() const {
        TRegistry registry(TRootKey::CurrentUser);
        return registry.OpenKey(Key, false) ? registry.ReadString("Search Path") : "(no key)";
    }
};

TEST_P(LibraryPathTest, AddsTheFolderOnceAndKeepsEveryOtherEntryAsItWas) {
    const SearchPathCase& c = GetParam();
    if (c.Before)
        Put(*c.Before);

    TIdeChanges changes(Dir.WorkDir());
    const std::string line = AddToLibraryPath(Dir.WorkDir(), Key, Folder, changes);

    const std::string expectedLine =
        (c.Added ? "Library path: added " : "Library path: already holds ") + DisplayPath(Folder);
    EXPECT_EQ(line, expectedLine);
    EXPECT_EQ(SearchPath(), c.After);
    // The whole log is compared, so the call has to write its returned line once, ended by CR LF,
    // and nothing else.
    EXPECT_EQ(Dir.Read("recompile.log"), expectedLine + "\r\n");
    // The change went through the run's journal: undone, the value is as
    // before, and a key the run created is gone with it.
    changes.RollBack();
    EXPECT_EQ(SearchPath(), c.Before ? *c.Before : "(no key)");
}

const std::string Macros = "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports";

// An empty value gains no leading semicolon and one that ends in a semicolon gains no second.
// Entries are compared whole, so LibD18x64 does not count as LibD18, but letter case, outer
// blanks, quotes and a final backslash make no difference: "c:\VANTREL fmx\libd18\" is already the
// folder, and its spelling stays.
INSTANTIATE_TEST_SUITE_P(
    Values, LibraryPathTest,
    testing::Values(SearchPathCase{"NoValue", std::nullopt, Folder, true},
                    SearchPathCase{"EmptyValue", "", Folder, true},
                    SearchPathCase{"MacrosAndAQuotedEntry", Macros + ";\"C:\\Other Lib\"",
                                   Macros + ";\"C:\\Other Lib\";" + Folder, true},
                    SearchPathCase{"EndsInASemicolon", Macros + ";", Macros + ";" + Folder, true},
                    SearchPathCase{"AnotherFolderOfTheSameStart", "C:\\Vantrel FMX\\LibD18x64",
                                   "C:\\Vantrel FMX\\LibD18x64;" + Folder, true},
                    SearchPathCase{"SameSpelling", Macros + ";" + Folder, Macros + ";" + Folder,
                                   false},
                    SearchPathCase{"OtherCaseBlanksQuotesAndBackslash",
                                   Macros + "; \"c:\\VANTREL fmx\\libd18\\\" ;x",
                                   Macros + "; \"c:\\VANTREL fmx\\libd18\\\" ;x", false}),
    [](const testing::TestParamInfo<SearchPathCase>& info) { return info.param.Name; });

TEST(LibraryPathOtherTypeTest, LeavesAValueOfAnotherTypeAloneAndSaysSo) {
    TempFolder dir;
    const std::string key = "Software\\Vantrel FMX tests\\" +
                            std::to_string(std::random_device()()) + "\\Library\\Win64";
    {
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteDword("Search Path", 7);
    }

    TIdeChanges changes(dir.WorkDir());
    const std::string line = AddToLibraryPath(dir.WorkDir(), key, Folder, changes);

    EXPECT_EQ(line, "Library path: not changed, the value \"Search Path\" of HKEY_CURRENT_USER\\" +
                        key + " is not a plain string");
    EXPECT_EQ(dir.Read("recompile.log"), line + "\r\n");
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey(key, false));
    // Read back as a number, which shows that both the type and the 7 are kept.
    EXPECT_EQ(registry.ReadDword("Search Path"), 7u);
}

} // namespace
