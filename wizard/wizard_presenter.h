#pragma once

// The wizard window without its screen: the controls as data with their
// enabled states, the facts gathered when the window is created, the saved
// settings of every IDE version and platform, and every rule of the window.
// The Windows window and the console front end are thin views over it.

#include "engine/recompile_request.h"
#include "engine/run_outcome.h"
#include "engine/run_targets.h"
#include "wizard/compiler_props.h"
#include "wizard/ide_catalogue.h"
#include "wizard/settings_store.h"
#include "wizard/wizard_controls.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the wizard needs of its window: its message pane, its boxes and its
// caption. The presenter turns a run's events and outcome into them.
class TWizardHost {
  public:
    virtual ~TWizardHost() = default;

    virtual void ClearMessages() = 0;
    virtual void AddMessage(const std::string& line) = 0;
    // Hourglass cursor while on, the default cursor when off.
    virtual void SetBusy(bool on) = 0;
    // Modal boxes titled "Error", "Information" and "Warning".
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void FocusFolderBox(FolderBox box) = 0;
    // The box of an error that ended a run or kept it from starting: titled
    // with the window's caption, with the error icon.
    virtual void ShowRunError(const std::string& text) = 0;
    // A plain box without icon, titled with the application title, that waits for OK.
    virtual void ShowMessage(const std::string& text) = 0;
    // Whether the window is shown: only a shown window ends a run with a box.
    virtual bool Visible() const = 0;
    // The window's title changed (a run over several targets shows its progress there).
    virtual void ShowCaption(const std::string&) {}
};

// The recompile run; the programs pass RunRecompile.
using TRecompileRunner = std::function<TRunOutcome(const RecompileRequest&, TRunEvents&)>;

// The last items of the IDE list and of the platform list: a run over every
// installed IDE, and over both platforms. Never stored as a choice of their own.
inline constexpr const char* AllIdesItem = "All installed IDEs";
inline constexpr const char* BothPlatformsItem = "x32 and x64";
inline constexpr int AllIdesIndex = IdeCount;
inline constexpr int BothPlatformsIndex = 2;

// What a run over several targets runs for: the IDE indexes (empty: every
// IDE of the table that is installed and whose package sources the library
// holds) and the platforms, each IDE on each platform.
struct TTargetChoice {
    std::vector<int> Ides;
    std::vector<Platform> Platforms;
};

// The program's name in its window caption and message boxes.
inline constexpr const char* WizardTitle = "Vantrel FMX recompile wizard";

// The window's caption: the title and the program's version text.
std::string WizardCaption(const std::string& versionText);

// The wizard's choices without a window or a run: the controls as data with
// their enabled states, the facts gathered at creation, the saved settings of
// every IDE version and platform, and the rules that turn them into a run's
// requests. The window's presenter is built on it; the unattended program
// and "--check" use it alone, on the saved settings.
class TWizardChoices {
  public:
    // The settings are kept in store, which must outlive the choices.
    explicit TWizardChoices(TSettingsStore& store);

    // The creation step, on what the machine says (ReadMachineFacts).
    void FormCreate(const TMachineFacts& facts);
    // The unattended show step: as the window's, but saved settings that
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

    // The request of the one IDE and platform on the lists, from the
    // controls; an Exception when they name none.
    RecompileRequest MakeRequest() const;
    // The targets that the two lists choose.
    TTargetChoice TargetChoiceOnScreen() const;
    // Whether the lists choose a run over several targets ("All installed
    // IDEs" or "x32 and x64").
    bool TargetsOnScreen() const;
    // The targets of the choice, in order: IDE by IDE, each on every
    // platform. A target's choices other than IDE and platform are those
    // saved for its IDE and platform, or made for it in this window, else the
    // ones on screen; the language is the one on screen for all. Raises an
    // Exception when there is no target.
    std::vector<RecompileRequest> TargetRequests(const TTargetChoice& choice) const;

    bool FirstRun() const;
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

    // Facts gathered at creation.
    TMachineFacts Machine;

    // The saved settings: one slot per pair, and the pair the window shows.
    TCompilerSlots CompilerSlots;
    Trw_CompilerProps ActiveProps;

  protected:
    TSettingsStore& Store;
    // The slots that hold choices for their pair: restored from the store,
    // or stored from the window in this session.
    std::array<std::array<bool, PlatformCount>, IdeCount> SlotHasChoices{};
    // A failed restore leaves the slots unnamed; saving them would replace
    // the stored settings with empty ones.
    bool RestoreFailed = false;

    void FirstRunFill();
    // After the show step: when no IDE is active (a first start, or a main key
    // saved without one), the pair on the lists becomes the active one, so
    // that the choices made before any switch are saved for it and the next
    // start and every unattended run use them.
    void ActivateShownPair();
    // RestoreState without its box: the store's error passes out.
    void RestoreSavedState();

  private:
    // The slot's platform index for a platform index of the list: x32 where
    // the IDE lacks the platform.
    static int SlotPlatformOf(int ide, int platform);
    // The choices shown in the window, as a slot keeps them.
    Trw_CompilerProps ChoicesOnScreen() const;
    RecompileRequest RequestFor(int ide, int platform, const Trw_CompilerProps& choices) const;
    // The IDE index of an IDE list text; -1 for none (and for "All installed IDEs").
    int IdeIndexOf(const std::string& text) const;
};

// The window's presenter: the choices, the run, and the run's events and
// outcome shown in the window.
class TWizardPresenter : public TWizardChoices {
  public:
    // The settings are kept in store, which must outlive the presenter.
    TWizardPresenter(TWizardHost& host, TSettingsStore& store, TRecompileRunner run,
                     TTargetRunner targetRun = RunRecompileTarget);

    // The creation step, on what the machine says (ReadMachineFacts).
    void FormCreate(const TMachineFacts& facts);
    // The show step: FirstRun, then RestoreState or the first-run fill, then
    // the pair shown becomes the active one if none is.
    void FormShow();
    // The close handling: SaveState.
    void FormClose();

    // Fills the request from the controls, runs the recompile with its events
    // in the pane, and ends it in the window (ShowRunEnding): a shown window's
    // Information or Warning box, the error box and the focus of an empty
    // folder box, the error box of an error that ended it. Ignored while a run
    // is under way, since runs share their working files and the current
    // folder. With "All installed IDEs" or "x32 and x64" chosen it runs those
    // targets (CompileTargets).
    void CompileBClick();
    // Runs the targets one after another (RunTargets), the window's title
    // showing each one's progress, and ends them in the window: the
    // Information box that names the library folders, or the Warning box
    // with the ending line. Raises an Exception before any run when there is
    // no target.
    void CompileTargets(const TTargetChoice& choice);
    // What the last run over several targets came to; none after a single run.
    const std::optional<TTargetsOutcome>& LastTargets() const { return LastTargetRun; }
    // A run is under way (it may be waiting for an external program).
    bool Running() const { return RunUnderWay; }
    // What the last run came to; a failed one when it never got to run.
    const TRunOutcome& LastOutcome() const { return LastRun; }
    // The window may close: not in the middle of a run.
    bool CanClose() const { return !RunUnderWay; }

    void RestoreState();
    void SaveState();

    // The window's caption, with the version text once the window is created.
    std::string Caption = WizardTitle;

  private:
    TWizardHost& Host;
    TRecompileRunner Run;
    TTargetRunner TargetRun;
    TRunOutcome LastRun;
    std::optional<TTargetsOutcome> LastTargetRun;
    bool RunUnderWay = false;

    void ShowProgress(const std::string& progress);
    void ShowRunEnding(const TRunOutcome& outcome);
    void ShowTargetsEnding(const TTargetsOutcome& outcome);
};

// A run's events as the lines of a host's message pane.
class TPaneEvents : public TRunReport {
  public:
    explicit TPaneEvents(TWizardHost& host) : Host(host) {}
    void Line(const std::string& line) override { Host.AddMessage(line); }

  private:
    TWizardHost& Host;
};
