/*
 * Holds the wizard's choices as data and turns them into recompile requests, for one IDE and
 * platform or for several. Each such pair has a slot of its own; ActiveProps names the pair on
 * screen, SaveCompiler copies the screen into that pair's slot and SetCompiler copies ActiveProps
 * to the screen. FormCreate must come first, then FormShow or ShowUnattended, which load the saved
 * slots. CompileBClick runs a single request or passes to CompileTargets, and the outcome is kept
 * for the caller and reported through the host.
 */
#include "wizard/wizard_presenter.h"

#include "util/errors.h"
#include "wizard/ide_catalogue.h"
#include "wizard/tee_chart_choice.h"

#include <functional>
#include <utility>
#include <variant>

namespace {

// Clears the flag on every way out of a run.
class TRunFlag {
  public:
    // Sets the flag without looking at its old value, so the caller tests it first.
    explicit TRunFlag(bool& flag) : Flag(flag) { Flag = true; }
    ~TRunFlag() { Flag = false; }
    TRunFlag(const TRunFlag&) = delete;
    TRunFlag& operator=(const TRunFlag&) = delete;

  private:
    bool& Flag;
};

// A run's events as the pane's lines; a target's start also in the caption.
class TPaneLines : public TPaneEvents {
  public:
    TPaneLines(TWizardHost& host, std::function<void(const std::string&)> progress)
        : TPaneEvents(host), Progress(std::move(progress)) {}
    void TargetStarted(const std::string& progress) override {
        // The base class writes to the pane first; the caption is an addition to that.
        TPaneEvents::TargetStarted(progress);
        Progress(progress);
    }

  private:
    std::function<void(const std::string&)> Progress;
};

// Sets the busy cursor for the time of a run.
class TBusy {
  public:
    explicit TBusy(TWizardHost& host) : Host(host) { Host.SetBusy(true); }
    ~TBusy() { Host.SetBusy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

  private:
    TWizardHost& Host;
};

} // namespace

std::string WizardCaption(const std::string& versionText) {
    return std::string(WizardTitle) + " (" + versionText + ")";
}

// The lists are filled in table order because ItemIndex is used directly as an index into
// IdeVersions and CompilerSlots. The item for all IDEs comes last, so its index is never below
// IdeCount.
TWizardChoices::TWizardChoices(TSettingsStore& store) : Store(store) {
    for (const IdeVersion& ide : IdeVersions)
        CompilerCB.Items.emplace_back(ide.ListText);
    CompilerCB.Items.emplace_back(AllIdesItem);
    for (const PlatformRow& platform : Platforms)
        if (platform.Listed)
            PlatformCB.Items.emplace_back(platform.ListText);
    PlatformCB.Items.emplace_back(BothPlatformsItem);
    PlatformCB.ItemIndex = PlatformIndex(Platform::X32);
    PVversionCB.Items = {"Professional"};
    for (const TeeChartRow& tee : TeeCharts)
        TeeCB.Items.emplace_back(tee.ListText);
}

TWizardPresenter::TWizardPresenter(TWizardHost& host, TSettingsStore& store, TRecompileRunner run,
                                   TTargetRunner targetRun)
    : TWizardChoices(store), Host(host), Run(std::move(run)), TargetRun(std::move(targetRun)) {}

void TWizardPresenter::FormCreate(const TMachineFacts& facts) {
    // Fills Machine, from which the caption takes the version text.
    TWizardChoices::FormCreate(facts);
    Caption = WizardCaption(Machine.VersionText);
}

void TWizardChoices::FormCreate(const TMachineFacts& facts) {
    Machine = facts;
    LanguageCB.Items = Machine.Languages;
    LanguageCB.ItemIndex = Machine.LanguageIndex;
    CompilerCB.ItemIndex = Machine.Guess.CompilerIndex;
    PlatformCB.ItemIndex = Machine.Guess.PlatformIndex;
    PVversionCB.SelectText("Professional");
    // On a new object the slots have no compiler name yet, so SetCompiler returns at once and the
    // guessed IDE and platform stay selected.
    ShowChosenSlot();
    TeeCB.SelectText("NotUse");
    // Assigning a control's data runs no handler, so the three handlers are called to bring the
    // Enabled flags into line.
    TeeCBChange();
    tbUSEClick();
    mlUSEClick();
}

void TWizardPresenter::FormShow() {
    if (FirstRun())
        FirstRunFill();
    else
        RestoreState();
    ActivateShownPair();
}

// Unlike FormShow this calls RestoreSavedState directly: with nobody there to correct the choices,
// an error in reading them has to end the run.
void TWizardChoices::ShowUnattended() {
    if (FirstRun())
        FirstRunFill();
    else
        RestoreSavedState();
    ActivateShownPair();
}

void TWizardPresenter::FormClose() {
    SaveState();
}

void TWizardChoices::TeeCBChange() {
    // Disabling the box leaves its path in place, and the path is still saved with the slot.
    TeePathE.Enabled = TeeChartChoiceOf(TeeCB.ItemIndex).TeeAddOn;
    BrowseB.Enabled = TeePathE.Enabled;
}

void TWizardChoices::tbUSEClick() {
    tbPathE.Enabled = tbUSE.Checked;
    BrowseB2.Enabled = tbPathE.Enabled;
}

void TWizardChoices::mlUSEClick() {
    mlPathE.Enabled = mlUSE.Checked;
    BrowseB3.Enabled = mlPathE.Enabled;
}

void TWizardChoices::ShowChosenSlot() {
    // Comes first: the lists already show the new pair, but ActiveProps still names the old one,
    // whose slot must take the screen's choices before they are replaced.
    SaveCompiler();
    const int ide = CompilerCB.ItemIndex;
    // With no IDE selected, or all of them, there is no slot to show: the
    // window stays as it is, and its choices go to the targets that have none.
    if (ide < 0 || ide >= IdeCount)
        return;
    // Both platforms show the x32 slot, the first target of a run over both.
    const bool both = PlatformCB.ItemIndex == BothPlatformsIndex;
    const int platform = both ? PlatformIndex(Platform::X32) : PlatformCB.ItemIndex;
    ActiveProps = CompilerSlots[ide][SlotPlatformOf(ide, platform)];
    // SetCompiler selects a single platform, so a choice of both has to be put back afterwards.
    SetCompiler();
    if (both)
        PlatformCB.ItemIndex = BothPlatformsIndex;
}

int TWizardChoices::SlotPlatformOf(int ide, int platform) {
    // An IDE without the platform uses its x32 slot, so that the slot read is one that is filled.
    return SupportsPlatform(ide, platform) ? platform : PlatformIndex(Platform::X32);
}

bool TWizardChoices::FirstRun() const {
    return Store.SettingsMissing();
}

void TWizardChoices::FirstRunFill() {
    // Names the slots but leaves SlotHasChoices unset, so that a run over several targets takes
    // the choices on screen for them.
    for (int ide = 0; ide < IdeCount; ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform)
            if (SupportsPlatform(ide, platform)) {
                CompilerSlots[ide][platform].Compiler = CompilerCB.Items[ide];
                CompilerSlots[ide][platform].PlatformNumber = platform;
            }
}

void TWizardChoices::ActivateShownPair() {
    // A failed restore leaves the slots unnamed on purpose: nothing is saved.
    if (RestoreFailed || !ActiveProps.Compiler.empty())
        return;
    const int ide = CompilerCB.ItemIndex;
    if (ide < 0 || ide >= IdeCount)
        return;
    const int platform = SlotPlatformOf(ide, PlatformCB.ItemIndex);
    // A slot with choices of its own replaces what the screen shows; otherwise the screen fills
    // the slot, below.
    if (SlotHasChoices[ide][platform]) {
        ActiveProps = CompilerSlots[ide][platform];
        SetCompiler();
        return;
    }
    // The window keeps what it shows (the first guess and the defaults), and
    // the active pair holds it from now on.
    ActiveProps.Compiler = CompilerSlots[ide][platform].Compiler;
    ActiveProps.PlatformNumber = platform;
    SaveCompiler();
}

void TWizardPresenter::RestoreState() {
    try {
        RestoreSavedState();
    } catch (const Exception&) {
        // The window shows the choices, and the user can correct them.
        ActiveProps = {};
        // Makes SaveState return before it writes, so settings that could not be read are not
        // overwritten.
        RestoreFailed = true;
        Host.ShowMessage("Error! State is not restored!");
    }
}

void TWizardChoices::RestoreSavedState() {
    // Read into a local first: if the read throws, ActiveProps keeps its value.
    Trw_CompilerProps active;
    Store.ReadMainKey(active);
    ActiveProps = active;
    for (int ide = 0; ide < IdeCount; ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform)
            if (SupportsPlatform(ide, platform)) {
                Trw_CompilerProps& slot = CompilerSlots[ide][platform];
                SlotHasChoices[ide][platform] = Store.ReadSlotKey(ide, platform, slot);
                // The name and the platform are set from the slot's position, whatever the store
                // gave, because SaveCompiler and ActivateShownPair rely on them.
                slot.Compiler = CompilerCB.Items[ide];
                slot.PlatformNumber = platform;
            }
    // The screen is filled from the main key's choices, not from the slot of the same pair.
    SetCompiler();
}

void TWizardPresenter::SaveState() {
    if (RestoreFailed)
        return;
    // Brings the latest edits into the slot and into ActiveProps, both of which are written.
    SaveCompiler();
    if (!Store.WriteSettings(ActiveProps, CompilerSlots))
        Host.ShowMessage("Error! State is not saved!");
}

int TWizardChoices::IdeIndexOf(const std::string& text) const {
    const int index = CompilerCB.IndexOf(text);
    // The item for all IDEs is found by IndexOf too, but it is no IDE and becomes -1. A text that
    // is not found is -1 already.
    return index < IdeCount ? index : -1;
}

// Collects what is kept for each pair. Compiler and PlatformNumber are not set here, so whoever
// stores the result must add them. The debug, install and recompile boxes are not part of it;
// RequestFor reads them from the screen.
Trw_CompilerProps TWizardChoices::ChoicesOnScreen() const {
    Trw_CompilerProps choices;
    choices.TeeVer = StoredTeeChart(TeeCB.ItemIndex);
    choices.TeePath = TeePathE.Text;
    choices.tbUSE = tbUSE.Checked;
    choices.tbPath = tbPathE.Text;
    choices.mlUSE = mlUSE.Checked;
    choices.mlPath = mlPathE.Text;
    choices.PVVer = PVversionCB.Text();
    choices.Language = LanguageCB.Text();
    return choices;
}

void TWizardChoices::SaveCompiler() {
    const int ide = IdeIndexOf(ActiveProps.Compiler);
    // No pair is active, or its name is not in the list, so there is no slot to write to.
    if (ActiveProps.Compiler.empty() || ide < 0)
        return;
    Trw_CompilerProps& slot = CompilerSlots[ide][ActiveProps.PlatformNumber];
    slot = ChoicesOnScreen();
    // The assignment above has wiped the pair's name and platform, so both are put back from
    // ActiveProps.
    slot.Compiler = ActiveProps.Compiler;
    slot.PlatformNumber = ActiveProps.PlatformNumber;
    SlotHasChoices[ide][ActiveProps.PlatformNumber] = true;
    ActiveProps = slot;
}

void TWizardChoices::SetCompiler() {
    if (ActiveProps.Compiler.empty())
        return;
    TeeCB.ItemIndex = TeeChartIndexOfStored(ActiveProps.TeeVer);
    // The handlers follow their assignments, so that the path boxes are enabled to match the
    // restored choices.
    TeeCBChange();
    TeePathE.Text = ActiveProps.TeePath;
    tbUSE.Checked = ActiveProps.tbUSE;
    tbPathE.Text = ActiveProps.tbPath;
    tbUSEClick();
    mlUSE.Checked = ActiveProps.mlUSE;
    mlPathE.Text = ActiveProps.mlPath;
    mlUSEClick();
    CompilerCB.ItemIndex = IdeIndexOf(ActiveProps.Compiler);
    const int ide = CompilerCB.ItemIndex;
    // x64 is selected just when the stored IDE is known and has it; otherwise x32 is, also for an
    // IDE that is not found.
    const bool onX64 = ActiveProps.PlatformNumber == PlatformIndex(Platform::X64) && ide >= 0 &&
                       IdeVersions[ide].Has(Platform::X64);
    PlatformCB.ItemIndex = PlatformIndex(onX64 ? Platform::X64 : Platform::X32);
    // An unknown edition keeps the present selection, whereas an unknown language, below, leaves
    // none selected.
    if (const int edition = PVversionCB.IndexOf(ActiveProps.PVVer); edition >= 0)
        PVversionCB.ItemIndex = edition;
    LanguageCB.SelectFolderName(ActiveProps.Language);
}

RecompileRequest TWizardChoices::MakeRequest() const {
    const int ide = CompilerCB.ItemIndex;
    const int platform = PlatformCB.ItemIndex;
    // Rejects a missing selection and also the items for all IDEs and both platforms, whose
    // indexes lie outside these ranges.
    if (ide < 0 || ide >= IdeCount || platform < 0 || platform >= PlatformCount)
        throw Exception("Select the compiler and the platform first.");
    return RequestFor(ide, platform, ChoicesOnScreen());
}

// The paths, edition, language and add-ons come from the choices passed in, while the debug,
// install and recompile boxes are read from the screen and so are the same for each target of a
// run. The caller must have checked both indexes, since they are used unchecked.
RecompileRequest TWizardChoices::RequestFor(int ide, int platform,
                                            const Trw_CompilerProps& choices) const {
    RecompileRequest request;
    request.WorkDir = Machine.WorkDir;
    request.CompilerIndex = ide;
    request.CompilerTitle = CompilerCB.Items[ide];
    request.CompilerVersion = IdeVersions[ide].CompilerNumber;
    // Compiler number 29 gives "LibD29".
    request.LibDir = "LibD" + std::to_string(request.CompilerVersion);
    request.TargetPlatform = static_cast<Platform>(platform);
    request.SysProps = Machine.SysCompilers[ide][platform];
    request.Edition = choices.PVVer;
    request.Language = choices.Language;
    const TeeChartChoice tee = TeeChartChoiceOf(TeeChartIndexOfStored(choices.TeeVer));
    request.UseTee = tee.UseTee;
    request.TeeAddOn = tee.TeeAddOn;
    request.TeeName = tee.TeeName;
    request.TeePath = choices.TeePath;
    request.UseTabrix = choices.tbUSE;
    request.TabrixPath = choices.tbPath;
    request.UseMacrolet = choices.mlUSE;
    request.MacroletPath = choices.mlPath;
    request.DebugInfo = DebugCB.Checked;
    request.InstallPackages = InstallCB.Checked;
    request.RecompileMainPack = rcMainPack.Checked;
    request.RecompileChartPack = rcChartPack.Checked;
    request.RecompileExportPack = rcExportPack.Checked;
    request.RecompileTabrixPack = rcTBPack.Checked;
    request.RecompileTabrixChartPack = rcTBChartPack.Checked;
    request.SystemDir = Machine.SystemDir;
    request.VersionText = Machine.VersionText;
    return request;
}

TTargetChoice TWizardChoices::TargetChoiceOnScreen() const {
    TTargetChoice choice;
    // For the item of all IDEs the list stays empty, which means every installed one. A missing
    // selection goes in as -1 and is refused by TargetRequests.
    if (CompilerCB.ItemIndex != AllIdesIndex)
        choice.Ides = {CompilerCB.ItemIndex};
    if (PlatformCB.ItemIndex == BothPlatformsIndex)
        choice.Platforms = {Platform::X32, Platform::X64};
    else
        choice.Platforms = {static_cast<Platform>(PlatformCB.ItemIndex)};
    return choice;
}

std::vector<RecompileRequest> TWizardChoices::TargetRequests(const TTargetChoice& choice) const {
    // Noted before the list is filled, because afterwards a full list no longer tells whether the
    // IDEs were named.
    const bool everyInstalled = choice.Ides.empty();
    std::vector<int> ides = choice.Ides;
    if (everyInstalled)
        for (int ide = 0; ide < IdeCount; ++ide)
            ides.push_back(ide);
    const Trw_CompilerProps onScreen = ChoicesOnScreen();
    std::vector<RecompileRequest> targets;
    // Targets come out IDE by IDE, with the platforms of one IDE next to each other.
    for (const int ide : ides)
        for (const Platform platform : choice.Platforms) {
            const int index = PlatformIndex(platform);
            if (ide < 0 || ide >= IdeCount || !SupportsPlatform(ide, index))
                throw Exception("Select the compiler and the platform first.");
            // A pair the user has never set up takes the choices shown for the current one.
            Trw_CompilerProps choices =
                SlotHasChoices[ide][index] ? CompilerSlots[ide][index] : onScreen;
            // One language for all: its resources are compiled once.
            choices.Language = onScreen.Language;
            // A stored edition that the list does not offer gives way to the one on screen.
            if (PVversionCB.IndexOf(choices.PVVer) < 0)
                choices.PVVer = onScreen.PVVer;
            RecompileRequest request = RequestFor(ide, index, choices);
            // When every installed IDE is meant, one that is not available is left out silently.
            // An IDE that was named stays in, so that its absence is reported and not passed over.
            if (!everyInstalled || TargetAvailable(request))
                targets.push_back(std::move(request));
        }
    if (targets.empty())
        throw Exception("No IDE is installed for which the library holds package sources: "
                        "there is nothing to recompile.");
    return targets;
}

void TWizardPresenter::ShowProgress(const std::string& progress) {
    const std::string caption = WizardCaption(Machine.VersionText);
    // With progress the caption reads "progress - caption"; an empty text brings the plain caption
    // back.
    Caption = progress.empty() ? caption : progress + " - " + caption;
    Host.ShowCaption(Caption);
}

void TWizardPresenter::CompileTargets(const TTargetChoice& choice) {
    if (RunUnderWay)
        return;
    TRunFlag running(RunUnderWay);
    // Both results are emptied first, so that after an error nobody reads the outcome of an
    // earlier run.
    LastRun = {};
    LastTargetRun.reset();
    Host.ClearMessages();
    // The choices on screen belong to the pair shown, which a target may be.
    SaveCompiler();
    // Built before the busy cursor is set and before any target starts; an error here passes out
    // and the flag is cleared on the way.
    const std::vector<RecompileRequest> targets = TargetRequests(choice);
    {
        // The inner block ends the busy state before a message box can open.
        const TBusy busy(Host);
        TPaneLines pane(Host, [this](const std::string& progress) { ShowProgress(progress); });
        LastTargetRun = RunTargets(targets, Machine.VersionText, pane, TargetRun);
    }
    ShowProgress({});
    ShowTargetsEnding(*LastTargetRun);
}

bool TWizardChoices::TargetsOnScreen() const {
    return CompilerCB.ItemIndex == AllIdesIndex || PlatformCB.ItemIndex == BothPlatformsIndex;
}

void TWizardPresenter::CompileBClick() {
    if (RunUnderWay)
        return;
    // Decided before the flag is set: CompileTargets tests the same flag and would return without
    // doing anything.
    if (TargetsOnScreen()) {
        CompileTargets(TargetChoiceOnScreen());
        return;
    }
    TRunFlag running(RunUnderWay);
    LastRun = {};
    LastTargetRun.reset();
    Host.ClearMessages();
    // Taken straight from the screen, so a single run needs no SaveCompiler first.
    const RecompileRequest request = MakeRequest();
    {
        const TBusy busy(Host);
        TPaneEvents pane(Host);
        LastRun = Run(request, pane);
    }
    ShowRunEnding(LastRun);
}

void TWizardPresenter::ShowRunEnding(const TRunOutcome& outcome) {
    // Holds back the information and the warning when no window is shown. The errors below go to
    // the host either way, so a host without a window must be able to take them.
    const bool visible = Host.Visible();
    switch (outcome.End()) {
    case TRunEnd::Completed:
        if (visible)
            Host.ShowInformation(LibraryFoldersInformation({outcome.LibraryFolder}));
        break;
    case TRunEnd::SomeFailed:
    case TRunEnd::NothingCompiled:
        // The box shows just the last of the ending lines, and none appears when there are no
        // lines.
        if (const std::vector<std::string> lines = RunEndingLines(outcome);
            visible && !lines.empty())
            Host.ShowWarning(lines.back());
        break;
    case TRunEnd::StoppedAtFolderBox: {
        const auto& stop = std::get<TRunStoppedAtFolderBox>(outcome.Ending);
        // The message comes before the focus, so that the user is in the right box once it is
        // closed.
        Host.ShowError(stop.Request);
        Host.FocusFolderBox(stop.Box);
        break;
    }
    case TRunEnd::Failed:
    case TRunEnd::Refused:
        Host.ShowRunError(outcome.StopMessage());
        break;
    }
}

void TWizardPresenter::ShowTargetsEnding(const TTargetsOutcome& outcome) {
    if (!Host.Visible())
        return;
    // A failure outweighs the targets that went well: the folders are named when none failed, and
    // no box opens for an outcome without targets.
    if (outcome.FailedCount() > 0)
        Host.ShowWarning(TargetsEndingLine(outcome));
    else if (!outcome.Targets.empty())
        Host.ShowInformation(LibraryFoldersInformation(outcome.LibraryFolders()));
}
