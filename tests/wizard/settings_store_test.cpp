// The registry-backed settings under the window: where each choice lands,
// what comes back, and what is made of values the wizard did not write.

#include "tests/wizard/settings_sandbox.h"
#include "util/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The same path that the Windows sandbox deletes; values stored elsewhere would outlive the test.
const std::string MainKey = "Software\\Vantrel FMX\\recompile";

// The false keeps OpenKey from creating the key, so a key that was not stored shows up as a
// failure. EXPECT_TRUE is used because ASSERT_TRUE cannot leave a function that returns a value;
// the read follows even after a failed open.
std::string ReadText(const std::string& key, const std::string& name) {
    TRegistry reg(TRootKey::CurrentUser);
    EXPECT_TRUE(reg.OpenKey(key, false)) << key;
    return reg.ReadString(name);
}

std::uint32_t ReadNumber(const std::string& key, const std::string& name) {
    TRegistry reg(TRootKey::CurrentUser);
    EXPECT_TRUE(reg.OpenKey(key, false)) << key;
    return reg.ReadDword(name);
}

class RegistrySettingsStoreTest : public RegistryPresenterFixture {
  protected:
    // Writes a main key as an earlier session would have left it.
    void StoreMainKey(const std::string& compiler, std::uint32_t x64OS) {
        // The true creates the key if it is not there. ASSERT_TRUE leaves just this function, not
        // the test that called it.
        TRegistry reg(TRootKey::CurrentUser);
        ASSERT_TRUE(reg.OpenKey(MainKey, true));
        reg.WriteString("TeeVer", "NotUse");
        reg.WriteString("TeePath", "C:\\tee");
        reg.WriteString("Compiler", compiler);
        reg.WriteString("PVVer", "Professional");
        reg.WriteString("Language", "English");
        reg.WriteDword("tbUSE", 1);
        reg.WriteDword("mlUSE", 0);
        reg.WriteString("tbPath", "C:\\tabrix");
        reg.WriteString("mlPath", "C:\\macrolet");
        reg.WriteDword("x64OS", x64OS);
    }
};

// The choices made at a first start belong to the IDE and platform that the
// window guessed, also when the user never touched the IDE list.
TEST_F(RegistrySettingsStoreTest, FirstStartClosedWithoutASwitchKeepsTheChoices) {
    // Index 2 of the TeeChart list is stored as "TeeChart9" and shown as "TeeChart9 add-on". No
    // IDE or platform is chosen here, so the close has to file the choices under the guessed pair,
    // which is the first IDE on x32.
    TWizardPresenter& w = Start();
    SelectTee(2);
    w.TeePathE.Text = "C:\\tee";
    w.FormClose();

    EXPECT_EQ(ReadText(MainKey, "Compiler"), w.CompilerCB.Items[0]);
    EXPECT_EQ(ReadText(MainKey, "TeeVer"), "TeeChart9");
    EXPECT_EQ(ReadNumber(MainKey, "x64OS"), 0u);
    int subKeys = 0;
    // Each IDE must have a sub-key for x32, without a suffix, and one for x64, and each names its
    // own pair. The OSX32 key is probed and not demanded, since some IDEs lack that platform;
    // where it exists the index must be 2 or more and the stored platform 2. The total after the
    // loop catches one that is missing: 13 * 2 + 7 = 33.
    for (int ide = 0; ide < IdeCount; ++ide) {
        const std::string comp =
            MainKey + "\\comp" + std::to_string(IdeVersions[ide].CompilerNumber);
        const std::string name = w.CompilerCB.Items[ide];
        EXPECT_EQ(ReadText(comp, "Compiler"), name);
        EXPECT_EQ(ReadNumber(comp, "x64OS"), 0u);
        EXPECT_EQ(ReadText(comp + "x64", "Compiler"), name);
        EXPECT_EQ(ReadNumber(comp + "x64", "x64OS"), 1u);
        subKeys += 2;
        TRegistry reg(TRootKey::CurrentUser);
        if (reg.OpenKey(comp + "OSX32", false)) {
            EXPECT_GE(ide, 2);
            EXPECT_EQ(reg.ReadString("Compiler"), name);
            EXPECT_EQ(reg.ReadDword("x64OS"), 2u);
            ++subKeys;
        }
    }
    EXPECT_EQ(subKeys, 33); // x32 and x64 for all 13, OSX32 for XE6 to 10.3

    // Reading the keys shows that the choices were written; a second start shows that they are
    // also restored, and without a message box.
    TWizardPresenter& again = Start();
    EXPECT_EQ(again.TeeCB.Text(), "TeeChart9 add-on");
    EXPECT_EQ(again.TeePathE.Text, "C:\\tee");
    EXPECT_TRUE(Host.Boxes.empty());
}

TEST_F(RegistrySettingsStoreTest, PlatformOutsideTheTablesIsTakenAsX32) {
    // The platforms in use are 0 to 2, so 3 is the first value past them. 0xFFFFFFFF becomes -1 if
    // it is taken as a signed number, and 0x7FFFFFFF is the largest positive one, so a check of
    // the upper bound alone would not do.
    for (const std::uint32_t stored : {3u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        StoreMainKey("Embarcadero RAD Studio XE7  (Delphi, C++)", stored);
        TWizardPresenter& w = Start();
        EXPECT_EQ(w.PlatformCB.ItemIndex, x32);
        // Switching to XE8 files the choice under the pair being left. Finding it in the XE7 slot
        // for x32 shows that the stored number was replaced before it served as an index.
        SelectTee(3);
        Choose(XE8, x32);
        EXPECT_EQ(w.CompilerSlots[XE7][x32].TeeVer, "TeeChartStd9");
    }
}

// A value of another type than the wizard writes, where it lies, and the
// type that the error names.
struct WrongTypeCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* Name;
    const char* SubKey; // below the main key, or empty
    const char* Value;
    const char* TypeFound;
    // Also picks how the value is written: Other as binary, Dword as the number 7, and String as
    // the text "yes".
    TRegistryDataType Stored;
};

class WrongTypeTest : public RegistrySettingsStoreTest,
                      public testing::WithParamInterface<WrongTypeCase> {
  protected:
    // Stores a good main key, then the wrong value.
    std::string StoreWrongValue() {
        // Platform 1 is x64, so the current pair is XE7 on x64 and its slot is "comp21x64".
        StoreMainKey("Embarcadero RAD Studio XE7  (Delphi, C++)", 1);
        const WrongTypeCase& c = GetParam();
        // An empty SubKey puts the wrong value in the main key itself, where it replaces the good
        // value of the same name, type included. With "comp18" the key is the main key's path
        // followed by "\comp18", created here if need be.
        const std::string key = *c.SubKey ? MainKey + "\\" + c.SubKey : MainKey;
        TRegistry reg(TRootKey::CurrentUser);
        EXPECT_TRUE(reg.OpenKey(key, true));
        if (c.Stored == TRegistryDataType::Other)
            Sandbox.PutBinaryValue(key, c.Value);
        else if (c.Stored == TRegistryDataType::Dword)
            reg.WriteDword(c.Value, 7);
        else
            reg.WriteString(c.Value, "yes");
        return key;
    }
};

// The text is compared up to "not a", because the type that was wanted differs from case to case.
// The empty run list shows that the error came before a run was started.
TEST_P(WrongTypeTest, EndsAnUnattendedRunNamingTheValueItsKeyAndTheType) {
    const WrongTypeCase& c = GetParam();
    const std::string key = StoreWrongValue();
    const std::string error = UnattendedError();
    EXPECT_THAT(error, testing::StartsWith("The registry value \"" + std::string(c.Value) +
                                           "\" of HKEY_CURRENT_USER\\" + key + " holds " +
                                           c.TypeFound + " data, not a"));
    EXPECT_TRUE(Runs.empty());
}

// Changing the pair and closing are the moments at which the wizard stores its choices, so both
// are done after the failed restore. The wrong value must keep its type, and the good path beside
// it or above it must still be there: a close that wrote the window's blank state would lose both.
TEST_P(WrongTypeTest, IsNotRestoredInTheWindowAndLeftAsItIsAtClose) {
    const WrongTypeCase& c = GetParam();
    const std::string key = StoreWrongValue();
    TWizardPresenter& w = Start();
    EXPECT_EQ(Host.Boxes, std::vector<std::string>{"Error! State is not restored!"});
    EXPECT_EQ(w.ActiveProps.Compiler, "");
    Choose(XE8, x32);
    w.FormClose();
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(key, false));
    EXPECT_EQ(reg.GetDataType(c.Value), c.Stored);
    EXPECT_EQ(ReadText(MainKey, "TeePath"), "C:\\tee");
}

// The cases cover the main key, the slot of the stored pair ("comp21x64") and the slot of another
// IDE ("comp18"), so slots that are not on show are read and checked too.
INSTANTIATE_TEST_SUITE_P(
    Values, WrongTypeTest,
    testing::Values(WrongTypeCase{"BinaryCompiler", "", "Compiler", "REG_BINARY",
                                  TRegistryDataType::Other},
                    WrongTypeCase{"TextPlatform", "", "x64OS", "REG_SZ", TRegistryDataType::String},
                    WrongTypeCase{"NumberPathInASlot", "comp21x64", "TeePath", "REG_DWORD",
                                  TRegistryDataType::Dword},
                    WrongTypeCase{"TextCheckBoxInASlot", "comp18", "tbUSE", "REG_SZ",
                                  TRegistryDataType::String}),
    [](const testing::TestParamInfo<WrongTypeCase>& info) { return info.param.Name; });

// A pair whose choices are stored and restored, and its sub-key.
struct SubKeyCase {
    const char* Name;
    int Ide;
    int Platform;
    // Written out by hand and not built from the IDE table, so a wrong compiler number in that
    // table is noticed.
    const char* SubKey;
};

class SubKeyRoundTripTest : public RegistrySettingsStoreTest,
                            public testing::WithParamInterface<SubKeyCase> {};

// The choices are made for one pair, then the window moves to XE8 on x32 before the restart. The
// pair is therefore not the current one when the wizard starts again, and its choices must come
// from the sub-key and not from the main key.
TEST_P(SubKeyRoundTripTest, EachPairsChoicesComeBackFromItsSubKey) {
    const SubKeyCase& c = GetParam();
    TWizardPresenter& w = Start();
    Choose(c.Ide, c.Platform);
    SelectTee(2);
    w.TeePathE.Text = "C:\\tee9";
    Choose(XE8, x32);

    // From here on the test uses Wizard and not w, which was taken before the restart.
    Restart();
    Choose(c.Ide, c.Platform);
    EXPECT_EQ(Wizard->CompilerCB.Text(), IdeVersions[c.Ide].ListText);
    EXPECT_EQ(Wizard->TeeCB.Text(), "TeeChart9 add-on");
    EXPECT_EQ(Wizard->TeePathE.Text, "C:\\tee9");
    const std::string subKey = MainKey + "\\" + c.SubKey;
    EXPECT_EQ(ReadText(subKey, "Compiler"), IdeVersions[c.Ide].ListText);
    EXPECT_EQ(ReadText(subKey, "TeeVer"), "TeeChart9");
    EXPECT_EQ(ReadText(subKey, "TeePath"), "C:\\tee9");
    EXPECT_EQ(ReadNumber(subKey, "x64OS"), static_cast<std::uint32_t>(c.Platform));
    EXPECT_TRUE(Host.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Pairs, SubKeyRoundTripTest,
                         testing::Values(SubKeyCase{"XE7OnX64", XE7, x64, "comp21x64"},
                                         SubKeyCase{"SydneyOnX32", 9, x32, "comp27"},
                                         SubKeyCase{"FlorenceOnX64", 12, x64, "comp37x64"}),
                         [](const testing::TestParamInfo<SubKeyCase>& info) {
                             return info.param.Name;
                         });

} // namespace
