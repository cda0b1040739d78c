// The native registry file store can hold text that is no registry file; the
// settings in it must then be reported and left alone.

#include "wizard/wizard_presenter.h"

#include "tests/engine/temp_work_dir.h"
#include "tests/wizard/settings_sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class TBoxHost : public TWizardHost {
  public:
    std::vector<std::string> Boxes;
    void ClearMessages() override {}
    void AddMessage(const std::string&) override {}
    void SetBusy(bool) override {}
    void ShowError(const std::string& text) override { Boxes.push_back(text); }
    void ShowInformation(const std::string& text) override { Boxes.push_back(text); }
    void FocusFolderBox(FolderBox) override {}
    bool Visible() const override { return true; }
    void ShowMessage(const std::string& text) override { Boxes.push_back(text); }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(WizardUnreadableStoreTest, IsReportedAtRestoreAndNotOverwrittenAtClose) {
    TSettingsSandbox sandbox;
    TempWorkDir work;
    const std::string store =
        std::string(std::getenv("VR_REGISTRY_DIR")) + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = "this is not a registry file\n";
    std::ofstream(store, std::ios::binary) << damaged;

    TBoxHost host;
    TWizardPresenter wizard(host, [](const RecompileRequest&, RecompileHost&) {});
    wizard.FormCreate(work.WorkDir());
    wizard.FormShow();
    EXPECT_EQ(host.Boxes, std::vector<std::string>{"Error! State is not restored!"});
    EXPECT_EQ(wizard.ActiveProps.Compiler, "");

    wizard.CompilerCB.ItemIndex = 4;
    wizard.PVversionCBChange();
    wizard.FormClose();
    EXPECT_EQ(ReadAll(store), damaged);
}

} // namespace
