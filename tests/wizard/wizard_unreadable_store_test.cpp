// The native registry file store can hold text that is no registry file; the
// settings in it must then be reported and left alone.

#include "tests/support/binary_file.h"
#include "tests/wizard/settings_sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using WizardUnreadableStoreTest = RegistryPresenterFixture;

// Closing after a failed restore must leave the file byte for byte as it was, so that settings
// which could not be read are not replaced by empty ones.
TEST_F(WizardUnreadableStoreTest, IsReportedAtRestoreAndNotOverwrittenAtClose) {
    const std::string store =
        std::string(std::getenv("VR_REGISTRY_DIR")) + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = "this is not a registry file\n";
    WriteBinaryFile(store, damaged);

    TWizardPresenter& wizard = Start();
    EXPECT_EQ(Host.Boxes, std::vector<std::string>{"Error! State is not restored!"});
    EXPECT_EQ(wizard.ActiveProps.Compiler, "");

    // Selecting an IDE gives the close something to save; without it, an untouched file would
    // prove less.
    wizard.CompilerCB.ItemIndex = 4;
    wizard.ShowChosenSlot();
    wizard.FormClose();
    EXPECT_EQ(ReadBinaryFile(store), damaged);
}

TEST_F(WizardUnreadableStoreTest, EndsAnUnattendedRunWithTheStoresErrorNamingTheLine) {
    const std::string store =
        std::string(std::getenv("VR_REGISTRY_DIR")) + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Vantrel FMX\\recompile]\r\n"
                                "\"x64OS\"=dword:1\r\n"
                                "\"Compiler\"=Embarcadero RAD Studio XE7\r\n";
    WriteBinaryFile(store, damaged);
    EXPECT_EQ(UnattendedError(), store + ", line 5: unknown value data");
    EXPECT_TRUE(Runs.empty());
    EXPECT_TRUE(Host.Boxes.empty());
    EXPECT_EQ(ReadBinaryFile(store), damaged);
}

} // namespace
