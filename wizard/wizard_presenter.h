#pragma once

// The wizard window without its screen: the controls as data with their
// enabled states, the facts gathered when the window is created, the saved
// settings of every IDE version and platform, and every rule of the window.
// The Windows window and the console front end are thin views over it.

#include "engine/recompile_request.h"
#include "engine/run_outcome.h"
#include "wizard/compiler_props.h"
#include "wizard/ide_catalogue.h"
#include "wizard/settings_store.h"
#include "wizard/wizard_controls.h"

#include <functional>
#include <string>

// What the wizard needs of its window besides what a run needs.
class TWizardHost : public RecompileHost {
  public:
    // A plain box without icon, titled with the application title, that waits for OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // Whether the window is shown; a run's request carries it.
    virtual bool Visible() const = 0;
};

// The recompile run; the programs pass RunRecompile.
using TRecompileRunner = std::function<TRunOutcome(const RecompileRequest&, RecompileHost&)>;

// The program's name in its window caption and message boxes.
inline constexpr const char* WizardTitle = "Vantrel FMX recompile wizard";

// The window's caption: the title and the program's version text.
std::string WizardCaption(const std::string& versionText);

class TWizardPresenter {
  public:
    // The settings are kept in store, which must outlive the presenter.
    TWizardPresenter(TWizardHost& host, TSettingsStore& store, TRecompileRunner run);

    // The creation step, on what the machine says (ReadMachineFacts).
    void FormCreate(const TMachineFacts& facts);
    // The show step: FirstRun, then RestoreState or the first-run fill.
    void FormShow();
    // The close handling: SaveState.
    void FormClose();
    // The unattended mode's show step: as FormShow, but saved settings that
    // cannot be read raise the store's error. Nobody is there to correct the
    // choices, and a run on the first guess would deliver packages the user
    // never chose.
    void ShowUnattended();

    // Change handling of the lists and check boxes; a view runs them after it
    // has put the user's change into the control's data.
    // The change handling of CompilerCB, PlatformCB and PVversionCB: keeps the
    // shown pair's choices in its slot and shows the slot of the chosen pair.
    void ShowChosenSlot();
    void TeeCBChange();
    void tbUSEClick();
    void mlUSEClick();

    // Fills the request from the controls and runs the recompile through the
    // host. The error that ended the run passes out, after the run's ending.
    // Ignored while a run is under way, since runs share their working files
    // and the current folder.
    void CompileBClick();
    // A run is under way (it may be waiting for an external program).
    bool Running() const { return RunUnderWay; }
    // What the last run came to; a failed one when it never got to run.
    const TRunOutcome& LastOutcome() const { return LastRun; }
    // The window may close: not in the middle of a run.
    bool CanClose() const { return !RunUnderWay; }

    bool FirstRun() const;
    void RestoreState();
    void SaveState();
    void SaveCompiler();
    void SetCompiler();

    // The controls, top to bottom.
    TListControl CompilerCB;
    TListControl PlatformCB;
    TListControl PVversionCB;
    TListControl TeeCB;
    TEditControl TeePathE;
    TButtonControl BrowseB;
    TCheckControl tbUSE;
    TEditControl tbPathE;
    TButtonControl BrowseB2;
    TCheckControl mlUSE;
    TEditControl mlPathE;
    TButtonControl BrowseB3;
    TListControl LanguageCB;
    TCheckControl rcMainPack{true};
    TCheckControl rcChartPack;
    TCheckControl rcExportPack;
    TCheckControl rcTBPack;
    TCheckControl rcTBChartPack;
    TCheckControl DebugCB{true};
    TCheckControl InstallCB{true};

    // The window's caption, with the version text once the window is created.
    std::string Caption = WizardTitle;

    // Facts gathered at creation.
    TMachineFacts Machine;

    // The saved settings: one slot per pair, and the pair the window shows.
    TCompilerSlots CompilerSlots;
    Trw_CompilerProps ActiveProps;

  private:
    TWizardHost& Host;
    TSettingsStore& Store;
    TRecompileRunner Run;
    TRunOutcome LastRun;
    bool RunUnderWay = false;
    // A failed restore leaves the slots unnamed; saving them would replace
    // the stored settings with empty ones.
    bool RestoreFailed = false;

    void FirstRunFill();
    // RestoreState without its box: the store's error passes out.
    void RestoreSavedState();
    RecompileRequest MakeRequest() const;
};
