/*
 * Calls RegisterPackage on registry keys made for the test and compares the lines it returns, the
 * entries left in the known and disabled package lists, and the text of recompile.log. The
 * fixture's helpers fill both lists before the call and read them back after it. They write to the
 * registry directly, while RegisterPackage gets the Changes journal, so RollBack undoes the
 * registration but keeps the seeded entries. Lists of several entries are sorted before they are
 * compared, so no test depends on the order in which the registry returns them.
 */
#include "engine/package_registration.h"
#include "tests/support/temp_folder.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// A key of its own for each test, so tests can share the registry (Wine's, or
// the file store that the test's environment names).
class PackageRegistrationTest : public testing::Test {
  protected:
    TempFolder Dir;
    // Members are initialised in the order they are declared: Changes needs Dir's folder, and
    // DisabledKey below is derived from Key, so neither may move above its source.
    TIdeChanges Changes{Dir.WorkDir()};
    const std::string Key = "Software\\Vantrel FMX tests\\" +
                            std::to_string(std::random_device()()) + "\\Known Packages";

    const std::string DisabledKey = DisabledPackagesKey(Key);

    void Put(const std::string& name, const std::string& data) { PutIn(Key, name, data); }
    // Opening with true creates a missing key, so a test can seed a list that does not exist yet.
    // ASSERT_TRUE needs a function that returns void and leaves only this helper; the calling test
    // runs on after a failure.
    void PutIn(const std::string& key, const std::string& name, const std::string& data) {
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString(name, data);
    }
    Values Entries() const { return EntriesOf(Key); }
    // A missing key gives an empty list, and opening with false keeps a mere read from creating
    // it. Values that are not strings do not appear in the result.
    Values EntriesOf(const std::string& key) const {
        TRegistry registry(TRootKey::CurrentUser);
        Values values;
        if (registry.OpenKey(key, false))
            for (const TRegistryValue& value : registry.ListStringValues().Strings)
                values.emplace_back(value.Name, value.Data);
        return values;
    }
    std::vector<std::string> Register(const std::string& path, const std::string& description) {
        return RegisterPackage(Dir.WorkDir(), Key, path, description, Changes);
    }
};

TEST_F(PackageRegistrationTest, ReplacesEntriesOfTheSameFileNameInAnyFolderAndCase) {
    Put("D:\\Old\\dclFMXpvxd18.bpl", "Vantrel FMX old");
    Put("DCLFMXPVXD18.BPL", "bare name in capitals");
    Put("E:\\Kept\\dclFMXpvxd18.bpl", ""); // no description: not recognised
    Put("C:\\Other\\dclOther.bpl", "another package");
    Values before = Entries();
    std::sort(before.begin(), before.end());

    const std::string package = "C:\\IDE\\Bpl\\dclFMXpvxd18.bpl";
    const std::vector<std::string> lines = Register(package, "Vantrel FMX");

    // The registry keeps the path as given; the pane and the log show it.
    EXPECT_EQ(lines, std::vector<std::string>{"Installed package " + DisplayPath(package) +
                                              " (Vantrel FMX)"});
    Values entries = Entries();
    std::sort(entries.begin(), entries.end());
    // Four seeded entries, less the two recognised under the same file name, plus the new one make
    // three.
    EXPECT_EQ(entries, (Values{{"C:\\IDE\\Bpl\\dclFMXpvxd18.bpl", "Vantrel FMX"},
                               {"C:\\Other\\dclOther.bpl", "another package"},
                               {"E:\\Kept\\dclFMXpvxd18.bpl", ""}}));
    const std::string log = Dir.Read("recompile.log");
    // The header gives the file name in lower case although the package was passed in mixed case.
    // The line breaks on both sides make the search match a whole line.
    EXPECT_NE(log.find("\r\nAKnowPack: " + Key + " - dclfmxpvxd18.bpl (Vantrel FMX)\r\n"),
              std::string::npos);
    EXPECT_NE(log.find(" deleted " + DisplayPath("D:\\Old\\dclFMXpvxd18.bpl") + "\r\n"),
              std::string::npos);
    EXPECT_NE(log.find(" deleted DCLFMXPVXD18.BPL\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Kept"), std::string::npos);
    // Ending on the installed line and a blank one also shows that the deletions are logged before
    // it.
    EXPECT_TRUE(log.ends_with(" installed " + DisplayPath(package) + "\r\n\r\n"));
    EXPECT_TRUE(log.starts_with("\r\nAKnowPack: "));

    // Every change went through the run's journal: undone, the list is as before.
    Changes.RollBack();
    entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, before);
}

// The IDE skips a package it lists as disabled, whatever its known packages
// say: registering it again takes the entries of its file name out of that list.
TEST_F(PackageRegistrationTest, ReEnablesThePackageTheIdeHadDisabled) {
    EXPECT_EQ(DisabledKey, FolderPart(Key) + "Disabled Packages");
    // Only the word Known changes; what follows the name, here x64, is carried over.
    EXPECT_EQ(DisabledPackagesKey("Software\\Embarcadero\\BDS\\37.0\\Known Packages x64"),
              "Software\\Embarcadero\\BDS\\37.0\\Disabled Packages x64");
    PutIn(DisabledKey, "C:\\IDE\\Bpl\\dclFMXpvxd18.bpl", "Vantrel FMX");
    // An empty description does not keep an entry in this list, unlike in the known packages list,
    // where such an entry stays.
    PutIn(DisabledKey, "D:\\Old\\DCLFMXPVXD18.BPL", "");
    PutIn(DisabledKey, "C:\\Other\\dclOther.bpl", "another package");
    const Values before = EntriesOf(DisabledKey);

    const std::vector<std::string> lines =
        Register("C:\\IDE\\Bpl\\dclFMXpvxd18.bpl", "Vantrel FMX");

    // One line for the installation comes first, then one for each entry taken out of the disabled
    // list, with the path as that entry spelled it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Installed package " + DisplayPath("C:\\IDE\\Bpl\\dclFMXpvxd18.bpl") +
                             " (Vantrel FMX)",
                         "Re-enabled " + DisplayPath("C:\\IDE\\Bpl\\dclFMXpvxd18.bpl") +
                             " (the IDE had disabled it)",
                         "Re-enabled " + DisplayPath("D:\\Old\\DCLFMXPVXD18.BPL") +
                             " (the IDE had disabled it)"}));
    EXPECT_EQ(EntriesOf(DisabledKey), (Values{{"C:\\Other\\dclOther.bpl", "another package"}}));
    EXPECT_NE(Dir.Read("recompile.log")
                  .find(" re-enabled " + DisplayPath("D:\\Old\\DCLFMXPVXD18.BPL") + " (" +
                        DisabledKey + ")\r\n"),
              std::string::npos);

    // The journal holds the removals like every other change.
    Changes.RollBack();
    Values restored = EntriesOf(DisabledKey);
    std::sort(restored.begin(), restored.end());
    Values expected = before;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);
}

// Another product's value of another type in either list is passed over, as
// the IDE passes over it, and stays; the run log names it.
TEST_F(PackageRegistrationTest, PassesOverValuesThatAreNoStringAndLogsThem) {
    Put("C:\\Other\\dclOther.bpl", "another package");
    Put("D:\\Old\\dclFMXpvxd18.bpl", "Vantrel FMX old");
    PutIn(DisabledKey, "D:\\Old\\dclFMXpvxd18.bpl", "");
    for (const std::string& key : {Key, DisabledKey}) {
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(key, false));
        registry.WriteDword("OtherProductFlags", 7);
    }

    const std::string package = "C:\\IDE\\Bpl\\dclFMXpvxd18.bpl";
    const std::vector<std::string> lines = Register(package, "Vantrel FMX");

    EXPECT_EQ(lines.size(), 2u); // installed, and re-enabled
    Values entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
              (Values{{package, "Vantrel FMX"}, {"C:\\Other\\dclOther.bpl", "another package"}}));
    // EntriesOf leaves out the number still stored in this key, so an empty result means only that
    // no string is left.
    EXPECT_EQ(EntriesOf(DisabledKey), Values{});
    const std::string log = Dir.Read("recompile.log");
    for (const std::string& key : {Key, DisabledKey}) {
        EXPECT_NE(log.find(" skipped the value \"OtherProductFlags\" of HKEY_CURRENT_USER\\" + key +
                           ": it holds REG_DWORD data, not a string\r\n"),
                  std::string::npos)
            << log;
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(key, false));
        EXPECT_EQ(registry.ReadDword("OtherProductFlags"), 7u);
    }
}

// Nothing is seeded, so the first call has to create the key. The second finds its own entry under
// the same file name, deletes it and writes it again, which leaves one entry.
TEST_F(PackageRegistrationTest, CreatesAMissingKeyAndLeavesOneEntryWhenRepeated) {
    Register("C:\\IDE\\Bpl\\dclFMXpvxcd18.bpl", "Vantrel FMX Chart Pack");
    Register("C:\\IDE\\Bpl\\dclFMXpvxcd18.bpl", "Vantrel FMX Chart Pack");
    EXPECT_EQ(Entries(), (Values{{"C:\\IDE\\Bpl\\dclFMXpvxcd18.bpl", "Vantrel FMX Chart Pack"}}));
    const std::string log = Dir.Read("recompile.log");
    // The two searches also agree when nothing was deleted, as both then give npos; the next check
    // rules that out.
    EXPECT_EQ(log.find(" deleted "), log.rfind(" deleted ")); // only the second call deletes
    EXPECT_NE(
        log.find(" deleted " + DisplayPath("C:\\IDE\\Bpl\\dclFMXpvxcd18.bpl") + "\r\n installed "),
        std::string::npos);
}

} // namespace
