#include "wizard/wizard_presenter.h"

#include "util/errors.h"
#include "wizard/ide_catalogue.h"
#include "wizard/tee_chart_choice.h"

#include <exception>
#include <utility>

namespace {

// Clears the flag on every way out of a run.
class TRunFlag {
  public:
    explicit TRunFlag(bool& flag) : Flag(flag) { Flag = true; }
    ~TRunFlag() { Flag = false; }
    TRunFlag(const TRunFlag&) = delete;
    TRunFlag& operator=(const TRunFlag&) = delete;

  private:
    bool& Flag;
};

} // namespace

std::string WizardCaption(const std::string& versionText) {
    return std::string(WizardTitle) + " (" + versionText + ")";
}

TWizardPresenter::TWizardPresenter(TWizardHost& host, TSettingsStore& store, TRecompileRunner run)
    : Host(host), Store(store), Run(std::move(run)) {
    for (const IdeVersion& ide : IdeVersions)
        CompilerCB.Items.emplace_back(ide.ListText);
    for (const PlatformRow& platform : Platforms)
        if (platform.Listed)
            PlatformCB.Items.emplace_back(platform.ListText);
    PlatformCB.ItemIndex = PlatformIndex(Platform::X32);
    PVversionCB.Items = {"Professional"};
    for (const TeeChartRow& tee : TeeCharts)
        TeeCB.Items.emplace_back(tee.ListText);
}

void TWizardPresenter::FormCreate(const TMachineFacts& facts) {
    Machine = facts;
    Caption = WizardCaption(Machine.VersionText);
    LanguageCB.Items = Machine.Languages;
    LanguageCB.ItemIndex = Machine.LanguageIndex;
    CompilerCB.ItemIndex = Machine.Guess.CompilerIndex;
    PlatformCB.ItemIndex = Machine.Guess.PlatformIndex;
    PVversionCB.SelectText("Professional");
    ShowChosenSlot();
    TeeCB.SelectText("NotUse");
    TeeCBChange();
    tbUSEClick();
    mlUSEClick();
}

void TWizardPresenter::FormShow() {
    if (FirstRun())
        FirstRunFill();
    else
        RestoreState();
}

void TWizardPresenter::ShowUnattended() {
    if (FirstRun())
        FirstRunFill();
    else
        RestoreSavedState();
}

void TWizardPresenter::FormClose() {
    SaveState();
}

void TWizardPresenter::TeeCBChange() {
    TeePathE.Enabled = TeeChartChoiceOf(TeeCB.ItemIndex).TeeAddOn;
    BrowseB.Enabled = TeePathE.Enabled;
}

void TWizardPresenter::tbUSEClick() {
    tbPathE.Enabled = tbUSE.Checked;
    BrowseB2.Enabled = tbPathE.Enabled;
}

void TWizardPresenter::mlUSEClick() {
    mlPathE.Enabled = mlUSE.Checked;
    BrowseB3.Enabled = mlPathE.Enabled;
}

void TWizardPresenter::ShowChosenSlot() {
    SaveCompiler();
    const int ide = CompilerCB.ItemIndex;
    // With no IDE selected there is no slot to show: the window stays as it is.
    if (ide < 0 || ide >= IdeCount)
        return;
    const int platform = PlatformCB.ItemIndex;
    const int shown = SupportsPlatform(ide, platform) ? platform : PlatformIndex(Platform::X32);
    ActiveProps = CompilerSlots[ide][shown];
    SetCompiler();
}

bool TWizardPresenter::FirstRun() const {
    return Store.SettingsMissing();
}

void TWizardPresenter::FirstRunFill() {
    for (int ide = 0; ide < IdeCount; ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform)
            if (SupportsPlatform(ide, platform)) {
                CompilerSlots[ide][platform].Compiler = CompilerCB.Items[ide];
                CompilerSlots[ide][platform].PlatformNumber = platform;
            }
}

void TWizardPresenter::RestoreState() {
    try {
        RestoreSavedState();
    } catch (const Exception&) {
        // The window shows the choices, and the user can correct them.
        ActiveProps = {};
        RestoreFailed = true;
        Host.ShowMessage("Error! State is not restored!");
    }
}

void TWizardPresenter::RestoreSavedState() {
    Trw_CompilerProps active;
    Store.ReadMainKey(active);
    ActiveProps = active;
    for (int ide = 0; ide < IdeCount; ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform)
            if (SupportsPlatform(ide, platform)) {
                Trw_CompilerProps& slot = CompilerSlots[ide][platform];
                Store.ReadSlotKey(ide, platform, slot);
                slot.Compiler = CompilerCB.Items[ide];
                slot.PlatformNumber = platform;
            }
    SetCompiler();
}

void TWizardPresenter::SaveState() {
    if (RestoreFailed)
        return;
    SaveCompiler();
    if (!Store.WriteSettings(ActiveProps, CompilerSlots))
        Host.ShowMessage("Error! State is not saved!");
}

void TWizardPresenter::SaveCompiler() {
    const int ide = CompilerCB.IndexOf(ActiveProps.Compiler);
    if (ActiveProps.Compiler.empty() || ide < 0)
        return;
    Trw_CompilerProps& slot = CompilerSlots[ide][ActiveProps.PlatformNumber];
    slot.TeeVer = StoredTeeChart(TeeCB.ItemIndex);
    slot.TeePath = TeePathE.Text;
    slot.tbUSE = tbUSE.Checked;
    slot.tbPath = tbPathE.Text;
    slot.mlUSE = mlUSE.Checked;
    slot.mlPath = mlPathE.Text;
    slot.Compiler = ActiveProps.Compiler;
    slot.PVVer = PVversionCB.Text();
    slot.Language = LanguageCB.Text();
    slot.PlatformNumber = ActiveProps.PlatformNumber;
    ActiveProps = slot;
}

void TWizardPresenter::SetCompiler() {
    if (ActiveProps.Compiler.empty())
        return;
    TeeCB.ItemIndex = TeeChartIndexOfStored(ActiveProps.TeeVer);
    TeeCBChange();
    TeePathE.Text = ActiveProps.TeePath;
    tbUSE.Checked = ActiveProps.tbUSE;
    tbPathE.Text = ActiveProps.tbPath;
    tbUSEClick();
    mlUSE.Checked = ActiveProps.mlUSE;
    mlPathE.Text = ActiveProps.mlPath;
    mlUSEClick();
    CompilerCB.SelectText(ActiveProps.Compiler);
    const int ide = CompilerCB.ItemIndex;
    const bool onX64 = ActiveProps.PlatformNumber == PlatformIndex(Platform::X64) && ide >= 0 &&
                       IdeVersions[ide].Has(Platform::X64);
    PlatformCB.ItemIndex = PlatformIndex(onX64 ? Platform::X64 : Platform::X32);
    if (const int edition = PVversionCB.IndexOf(ActiveProps.PVVer); edition >= 0)
        PVversionCB.ItemIndex = edition;
    LanguageCB.SelectText(ActiveProps.Language);
}

RecompileRequest TWizardPresenter::MakeRequest() const {
    const int ide = CompilerCB.ItemIndex;
    const int platform = PlatformCB.ItemIndex;
    if (ide < 0 || ide >= IdeCount || platform < 0 || platform >= PlatformCount)
        throw Exception("Select the compiler and the platform first.");
    RecompileRequest request;
    request.WorkDir = Machine.WorkDir;
    request.CompilerIndex = ide;
    request.CompilerTitle = CompilerCB.Text();
    request.CompilerVersion = IdeVersions[ide].CompilerNumber;
    request.LibDir = "LibD" + std::to_string(request.CompilerVersion);
    request.TargetPlatform = static_cast<Platform>(platform);
    request.SysProps = Machine.SysCompilers[ide][platform];
    request.Edition = PVversionCB.Text();
    request.Language = LanguageCB.Text();
    const TeeChartChoice tee = TeeChartChoiceOf(TeeCB.ItemIndex);
    request.UseTee = tee.UseTee;
    request.TeeAddOn = tee.TeeAddOn;
    request.TeeName = tee.TeeName;
    request.TeePath = TeePathE.Text;
    request.UseTabrix = tbUSE.Checked;
    request.TabrixPath = tbPathE.Text;
    request.UseMacrolet = mlUSE.Checked;
    request.MacroletPath = mlPathE.Text;
    request.DebugInfo = DebugCB.Checked;
    request.InstallPackages = InstallCB.Checked;
    request.RecompileMainPack = rcMainPack.Checked;
    request.RecompileChartPack = rcChartPack.Checked;
    request.RecompileExportPack = rcExportPack.Checked;
    request.RecompileTabrixPack = rcTBPack.Checked;
    request.RecompileTabrixChartPack = rcTBChartPack.Checked;
    request.SystemDir = Machine.SystemDir;
    request.VersionText = Machine.VersionText;
    request.Visible = Host.Visible();
    return request;
}

void TWizardPresenter::CompileBClick() {
    if (RunUnderWay)
        return;
    TRunFlag running(RunUnderWay);
    LastRun = {};
    Host.ClearMessages();
    LastRun = Run(MakeRequest(), Host);
    // The views show the error that ended a run as they show any other.
    if (LastRun.Error)
        std::rethrow_exception(LastRun.Error);
}
