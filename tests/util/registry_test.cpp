// The registry layer's behaviour, the same in both builds: the Windows
// registry under Wine, the file store natively.

#include "tests/util/registry_sandbox.h"
#include "util/errors.h"
#include "util/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::ThrowsMessage;
using ::testing::UnorderedElementsAre;

namespace {

// Matches an entry only if name and data both agree; the name is compared exactly, letter case
// included.
auto IsValue(const std::string& name, const std::string& data) {
    return AllOf(Field(&TRegistryValue::Name, name), Field(&TRegistryValue::Data, data));
}

// Every test runs once for each root. Sandbox is declared before Registry, so the store is set up
// before Registry is constructed, and Registry is gone before the sandbox removes its keys.
class RegistryTest : public ::testing::TestWithParam<TRootKey> {
  protected:
    TRegistrySandbox Sandbox;
    TRegistry Registry{GetParam()};

    // Creates the key if needed and leaves it open in Registry. A failed ASSERT_TRUE returns from
    // this helper only, not from the test that called it.
    void OpenCreated(const std::string& subKey = "Key") {
        ASSERT_TRUE(Registry.OpenKey(Sandbox.Key() + "\\" + subKey, true));
    }
};

TEST_P(RegistryTest, StringsAndNumbersReadBackAfterReopening) {
    OpenCreated();
    // Backslashes, quotes and a trailing backslash are the characters that .reg text has to
    // escape, so this path shows whether escaping and parsing undo each other.
    const std::string path = "C:\\Program Files (x86)\\Embarcadero\\\"Studio\"\\20.0\\";
    Registry.WriteString("RootDir", path);
    Registry.WriteString("Empty", "");
    Registry.WriteDword("x64OS", 2);
    Registry.WriteDword("Big", 0xFFFFFFFFu);
    Registry.CloseKey();

    // A second object has to fetch the values from the registry or the store, not from anything
    // the first one still holds.
    TRegistry again(GetParam());
    ASSERT_TRUE(again.OpenKey(Sandbox.Key() + "\\Key", false));
    EXPECT_EQ(again.ReadString("RootDir"), path);
    EXPECT_EQ(again.ReadString("Empty"), "");
    // ReadString also gives "" for a missing value, so only ValueExists shows that the empty
    // string was really stored.
    EXPECT_TRUE(again.ValueExists("Empty"));
    EXPECT_EQ(again.ReadDword("x64OS"), 2u);
    EXPECT_EQ(again.ReadDword("Big"), 0xFFFFFFFFu);
}

TEST_P(RegistryTest, MissingValuesReadAsEmpty) {
    OpenCreated();
    EXPECT_FALSE(Registry.ValueExists("TeeVer"));
    // In an open key a missing value is no error: reading gives "" or 0. Without an open key the
    // same calls throw, see ValuesNeedAnOpenKey.
    EXPECT_EQ(Registry.ReadString("TeeVer"), "");
    EXPECT_EQ(Registry.ReadDword("tbUSE"), 0u);
}

TEST_P(RegistryTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling) {
    OpenCreated("Mixed Case");
    Registry.WriteString("TeePath", "one");
    // The second write finds the value despite its other spelling and replaces the data alone, so
    // the listing has one entry, "TeePath" with "two", and not two entries.
    Registry.WriteString("TEEPATH", "two");
    ASSERT_TRUE(Registry.OpenKey(Sandbox.Key() + "\\MIXED case", false));
    EXPECT_THAT(Registry.ReadStringValues(), ElementsAre(IsValue("TeePath", "two")));
}

TEST_P(RegistryTest, OpeningWithoutCreatingFindsOnlyExistingKeys) {
    // A missing key is reported by the return value, not by an exception, and the failed attempt
    // must not create it.
    EXPECT_FALSE(Registry.OpenKey(Sandbox.Key() + "\\comp18", false));
    OpenCreated("comp18\\deeper");
    Registry.CloseKey();
    // The parent of a created key exists; a leading backslash starts at the root.
    EXPECT_TRUE(Registry.OpenKey("\\" + Sandbox.Key() + "\\comp18", false));
    EXPECT_TRUE(Registry.OpenKey(Sandbox.Key() + "\\comp18\\deeper", false));
    EXPECT_FALSE(Registry.OpenKey(Sandbox.Key() + "\\comp19", false));
}

TEST_P(RegistryTest, ValuesNeedAnOpenKey) {
    EXPECT_THROW(Registry.ReadString("x"), ERegistryError);
    EXPECT_THROW(Registry.WriteDword("x", 1), ERegistryError);
    // A failed open leaves no key open, so the listing after it throws just as the reads before
    // any open do.
    EXPECT_FALSE(Registry.OpenKey(Sandbox.Key() + "\\missing", false));
    EXPECT_THROW(Registry.ReadStringValues(), ERegistryError);
}

// The order is the registry's own (Wine keeps values sorted); the file store's
// order is checked with the store.
TEST_P(RegistryTest, ListingGivesEveryStringValueWithItsData) {
    OpenCreated("Known Packages");
    Registry.WriteString("C:\\Old\\pvxfmx_d18.bpl", "Vantrel FMX");
    Registry.WriteString("pvxchart_d18.bpl", "");
    // The empty name stands for the key's default value, which is listed like the others.
    Registry.WriteString("", "default");
    EXPECT_THAT(Registry.ReadStringValues(),
                UnorderedElementsAre(IsValue("C:\\Old\\pvxfmx_d18.bpl", "Vantrel FMX"),
                                     IsValue("pvxchart_d18.bpl", ""), IsValue("", "default")));
}

// Names and data are Unicode: any letter reads back as it was written, in
// key names, value names and data alike.
TEST_P(RegistryTest, AnyLetterReadsBackExactly) {
    // The samples cover accented Latin, Greek and Chinese letters. The emoji in the data lies
    // beyond U+FFFF, so it takes a surrogate pair in UTF-16 and four bytes in UTF-8.
    const std::string ide = "Programme (x86)\\\u00c9mbarcadero \u03a9\u03bc\u03ad\u03b3\u03b1";
    OpenCreated(ide);
    const std::string package = "C:\\J\u00fcrgen Caf\u00e9\\\u6587\u5b57\\pvxfmx_d18.bpl";
    Registry.WriteString(package, "Vantrel FMX \U0001F600");
    Registry.CloseKey();
    ASSERT_TRUE(Registry.OpenKey(Sandbox.Key() + "\\" + ide, false));
    EXPECT_EQ(Registry.ReadString(package), "Vantrel FMX \U0001F600");
    EXPECT_THAT(Registry.ReadStringValues(),
                ElementsAre(IsValue(package, "Vantrel FMX \U0001F600")));
}

TEST_P(RegistryTest, DeletingRemovesOnlyThatValue) {
    OpenCreated();
    Registry.WriteString("a", "1");
    Registry.WriteString("b", "2");
    // "A" deletes the value written as "a", since names ignore letter case. The second call then
    // finds nothing and returns false, while "b" stays.
    EXPECT_TRUE(Registry.DeleteValue("A"));
    EXPECT_FALSE(Registry.DeleteValue("a"));
    EXPECT_THAT(Registry.ReadStringValues(), ElementsAre(IsValue("b", "2")));
}

// A roll-back removes the keys a run created, and only while they are empty.
TEST_P(RegistryTest, OnlyAnEmptyKeyIsDeleted) {
    const std::string key = Sandbox.Key() + "\\Key";
    OpenCreated("Key\\Sub");
    // Refusal is a false return, not an exception, and the key stays: the next line can still open
    // its subkey.
    EXPECT_FALSE(Registry.DeleteEmptyKey(key)); // it has a subkey
    ASSERT_TRUE(Registry.OpenKey(key + "\\Sub", false));
    Registry.WriteString("A", "a");
    EXPECT_FALSE(Registry.DeleteEmptyKey(key + "\\Sub")); // it has a value
    ASSERT_TRUE(Registry.OpenKey(key + "\\Sub", false));
    // With its only value gone the subkey is empty, so the same call that was refused above now
    // succeeds.
    EXPECT_TRUE(Registry.DeleteValue("A"));
    EXPECT_TRUE(Registry.DeleteEmptyKey(key + "\\Sub"));
    EXPECT_FALSE(Registry.OpenKey(key + "\\Sub", false));
    // The file store's key was there through its subkey alone; Windows' is deleted now.
    Registry.DeleteEmptyKey(key);
    EXPECT_FALSE(Registry.OpenKey(key, false));
    EXPECT_FALSE(Registry.DeleteEmptyKey(key)); // missing
}

TEST_P(RegistryTest, AValueOfAnotherTypeIsAnErrorNamingTheTypeFound) {
    OpenCreated();
    Registry.WriteDword("number", 1);
    Registry.WriteString("text", "x");
    // Written past Registry while its key is open; the reads below must still find the value.
    Sandbox.PutBinaryValue(GetParam(), Sandbox.Key() + "\\Key", "blob");
    const std::string key = std::string(RootKeyName(GetParam())) + "\\" + Sandbox.Key() + "\\Key";
    // Builds the whole expected message, not a part of it. For "number" it ends in: holds
    // REG_DWORD data, not a string. The key is given in full, from the root's name down.
    const auto fails = [&](const std::string& name, const std::string& found) {
        return ThrowsMessage<ERegistryError>("The registry value \"" + name + "\" of " + key +
                                             " holds " + found);
    };
    EXPECT_THAT([&] { Registry.ReadString("number"); },
                fails("number", "REG_DWORD data, not a string"));
    EXPECT_THAT([&] { Registry.ReadDword("text"); },
                fails("text", "REG_SZ data, not a number (REG_DWORD)"));
    EXPECT_THAT([&] { Registry.ReadString("blob"); },
                fails("blob", "REG_BINARY data, not a string"));
}

TEST_P(RegistryTest, ANumberMakesTheListingFail) {
    OpenCreated();
    Registry.WriteString("first", "x");
    Registry.WriteDword("tbUSE", 1);
    // One number is enough to fail the whole call; the string "first" is not returned as a partial
    // result. ListStringValues is the call that tolerates such values.
    EXPECT_THROW(Registry.ReadStringValues(), ERegistryError);
}

TEST_P(RegistryTest, ABinaryValueMakesTheListingFailAndIsKept) {
    OpenCreated();
    Registry.WriteString("first", "x");
    Sandbox.PutBinaryValue(GetParam(), Sandbox.Key() + "\\Key", "blob");
    // The exception is caught by hand to look for the value's name in its message; FAIL ends the
    // test if nothing was thrown.
    try {
        Registry.ReadStringValues();
        FAIL() << "the listing must fail";
    } catch (const ERegistryError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("\"blob\""));
    }
    // Writing other values keeps the foreign one.
    Registry.WriteString("second", "y");
    EXPECT_TRUE(Registry.ValueExists("blob"));
    // The foreign value can be deleted by name like any other, and once it is gone the listing
    // that failed above works again.
    EXPECT_TRUE(Registry.DeleteValue("blob"));
    EXPECT_THAT(Registry.ReadStringValues(),
                UnorderedElementsAre(IsValue("first", "x"), IsValue("second", "y")));
}

// A list of strings (the IDE's package lists) passes over what is no string,
// as the IDE does, and is told each such value's name and type.
TEST_P(RegistryTest, AListingSetsValuesOfOtherTypesApart) {
    OpenCreated();
    Registry.WriteString("first", "x");
    Registry.WriteDword("tbUSE", 1);
    Sandbox.PutBinaryValue(GetParam(), Sandbox.Key() + "\\Key", "blob");
    const TStringValues values = Registry.ListStringValues();
    EXPECT_THAT(values.Strings, ElementsAre(IsValue("first", "x")));
    // For the values set apart, Data holds the name of the type and not the content: the number 1
    // appears as "REG_DWORD".
    EXPECT_THAT(values.Others,
                UnorderedElementsAre(IsValue("tbUSE", "REG_DWORD"), IsValue("blob", "REG_BINARY")));
}

INSTANTIATE_TEST_SUITE_P(BothRoots, RegistryTest,
                         ::testing::Values(TRootKey::CurrentUser, TRootKey::LocalMachine),
                         [](const auto& info) {
                             // The root's name ends each test's name, as in
                             // BothRoots/RegistryTest.ValuesNeedAnOpenKey/CurrentUser. GoogleTest
                             // requires these suffixes to be unique and not empty.
                             return info.param == TRootKey::CurrentUser ? "CurrentUser"
                                                                        : "LocalMachine";
                         });

} // namespace
