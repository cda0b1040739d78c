#include "engine/recompile_run.h"
#include "tests/wizard/presenter_fixture.h"
#include "util/errors.h"
#include "util/fs.h"
#include "wizard/unattended_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using WizardPresenterTest = WizardPresenterFixture;

// With nothing stored, the guess picks the IDE and platform and fixed defaults fill the rest.
// "NotUse" and the two clear boxes need no folder, so the three path edits and their browse
// buttons start disabled. A missing store is a normal first start, hence no box.
TEST_F(WizardPresenterTest, CreationShowsTheGuessAndTheDefaultsWithEveryPathDisabled) {
    Facts.Guess = {XE7, x64};
    TWizardPresenter& w = Start();
    EXPECT_EQ(w.CompilerCB.ItemIndex, XE7);
    EXPECT_EQ(w.PlatformCB.ItemIndex, x64);
    EXPECT_EQ(w.PVversionCB.Text(), "Professional");
    EXPECT_EQ(w.TeeCB.Text(), "NotUse");
    EXPECT_EQ(w.LanguageCB.Text(), "English");
    EXPECT_EQ(w.Caption, "Vantrel FMX recompile wizard (2.1.6)");
    for (const TEditControl* edit : {&w.TeePathE, &w.tbPathE, &w.mlPathE})
        EXPECT_FALSE(edit->Enabled);
    for (const TButtonControl* button : {&w.BrowseB, &w.BrowseB2, &w.BrowseB3})
        EXPECT_FALSE(button->Enabled);
    EXPECT_FALSE(w.tbUSE.Checked);
    EXPECT_FALSE(w.mlUSE.Checked);
    EXPECT_TRUE(w.rcMainPack.Checked);
    EXPECT_FALSE(w.rcChartPack.Checked || w.rcExportPack.Checked || w.rcTBPack.Checked ||
                 w.rcTBChartPack.Checked);
    EXPECT_TRUE(w.DebugCB.Checked);
    EXPECT_TRUE(w.InstallCB.Checked);
    EXPECT_TRUE(Host.Boxes.empty());
}

// Slots and run requests address an IDE by its position in this list, so an entry inserted in the
// middle would shift what they mean. Positions 0 to 12 are IDEs and 13 stands for the whole set.
TEST_F(WizardPresenterTest, ListsOfferTheIdesOldestFirstAndOnlyX32AndX64ThenAllOfThem) {
    TWizardPresenter& w = Start();
    ASSERT_EQ(w.CompilerCB.Items.size(), 14u);
    EXPECT_EQ(w.CompilerCB.Items[XE4], "Embarcadero RAD Studio XE4  (Delphi, C++)");
    EXPECT_EQ(w.CompilerCB.Items[XE8], "Embarcadero RAD Studio XE8  (Delphi, C++)");
    EXPECT_EQ(w.CompilerCB.Items[8], "Embarcadero RAD Studio 10.3 (Delphi, C++)");
    EXPECT_EQ(w.CompilerCB.Items[9], "Embarcadero RAD Studio 10.4 Sydney (Delphi, C++)");
    EXPECT_EQ(w.CompilerCB.Items[12], "Embarcadero RAD Studio 13 Florence (Delphi, C++)");
    EXPECT_EQ(w.CompilerCB.Items[13], "All installed IDEs");
    EXPECT_EQ(w.PlatformCB.Items, (std::vector<std::string>{"x32", "x64", "x32 and x64"}));
}

// A disabled path edit must keep its text, so that trying another choice does not cost the user a
// folder already typed in.
TEST_F(WizardPresenterTest, PathRulesFollowTheListAndTheBoxesAndKeepTheText) {
    TWizardPresenter& w = Start();
    // Item 2 is an add-on and needs a folder; item 1 is the built-in TeeChart and needs none.
    SelectTee(2);
    EXPECT_TRUE(w.TeePathE.Enabled && w.BrowseB.Enabled);
    w.TeePathE.Text = "C:\\tee";
    SelectTee(1);
    EXPECT_FALSE(w.TeePathE.Enabled || w.BrowseB.Enabled);
    // No selection (-1) counts like the items below 2: the edit is disabled and its text stays.
    SelectTee(-1);
    EXPECT_FALSE(w.TeePathE.Enabled);
    EXPECT_EQ(w.TeePathE.Text, "C:\\tee");

    w.tbUSE.Checked = true;
    w.tbUSEClick();
    w.tbPathE.Text = "C:\\tabrix";
    EXPECT_TRUE(w.tbPathE.Enabled && w.BrowseB2.Enabled);
    w.tbUSE.Checked = false;
    w.tbUSEClick();
    EXPECT_FALSE(w.tbPathE.Enabled || w.BrowseB2.Enabled);
    EXPECT_EQ(w.tbPathE.Text, "C:\\tabrix");

    w.mlUSE.Checked = true;
    w.mlUSEClick();
    EXPECT_TRUE(w.mlPathE.Enabled && w.BrowseB3.Enabled);
}

// A switch first saves the controls into the slot of the pair shown until then, and after that
// loads the slot of the new pair. Done the other way round, the choices for the old pair would be
// overwritten before they were kept.
TEST_F(WizardPresenterTest, FirstSwitchOnAFirstStartShowsTheEmptySlot) {
    TWizardPresenter& w = Start();
    SelectTee(2);
    w.TeePathE.Text = "C:\\tee";
    w.tbUSE.Checked = true;
    w.tbUSEClick();
    w.tbPathE.Text = "C:\\tabrix";
    Choose(XE8, x64);

    EXPECT_EQ(w.CompilerCB.ItemIndex, XE8);
    EXPECT_EQ(w.PlatformCB.ItemIndex, x64);
    // The slot for XE8 on x64 has not been filled yet. Its empty texts match no item, so both
    // lists go to -1 and do not return to "NotUse" and "English".
    EXPECT_EQ(w.TeeCB.ItemIndex, -1);
    EXPECT_EQ(w.LanguageCB.ItemIndex, -1);
    EXPECT_EQ(w.TeePathE.Text, "");
    EXPECT_FALSE(w.TeePathE.Enabled);
    EXPECT_FALSE(w.tbUSE.Checked);
    EXPECT_EQ(w.tbPathE.Text, "");
    EXPECT_FALSE(w.tbPathE.Enabled);
    // The edition list differs from the other two: a text it does not know leaves its selection as
    // it was.
    EXPECT_EQ(w.PVversionCB.Text(), "Professional");
    // The guessed pair shown before keeps what was chosen for it.
    EXPECT_EQ(w.CompilerSlots[XE4][x32].TeeVer, "TeeChart9");
    EXPECT_EQ(w.CompilerSlots[XE4][x32].TeePath, "C:\\tee");
    EXPECT_EQ(w.CompilerSlots[XE4][x32].tbPath, "C:\\tabrix");
    EXPECT_EQ(w.CompilerSlots[XE4][x32].Language, "English");

    // The choices made on x64 go to that IDE's x64 slot at the next switch.
    SelectTee(3);
    // The presenter must remember which pair it was showing: TeeChartStd9 belongs to XE8 on x64,
    // although the controls already name XE4 on x32 when the slot is saved.
    Choose(XE4, x32);
    EXPECT_EQ(w.CompilerSlots[XE8][x64].TeeVer, "TeeChartStd9");
}

// What the store holds when the window first shows: nothing (a first start),
// or a main key that names no IDE (as an older wizard saved at a first start).
struct FirstChoicesCase {
    // True stores a main key with blank fields; false leaves the store without one.
    bool EmptyMainKey;
};

class FirstChoicesTest : public WizardPresenterTest,
                         public ::testing::WithParamInterface<FirstChoicesCase> {};

// A main key without an IDE name has to count as a first start. If it were restored as it stands,
// the IDE list would have no selection and the guess would be lost.
TEST_P(FirstChoicesTest, AreSavedWithoutTouchingTheIdeListAndUsedByTheNextStartAndRuns) {
    if (GetParam().EmptyMainKey)
        Memory.Main = Trw_CompilerProps{};
    Facts.Guess = {XE7, x64};
    TWizardPresenter& w = Start();
    SelectTee(3);
    w.TeePathE.Text = "C:\\tee";
    w.LanguageCB.SelectText("German");
    // Closing saves two things: the main key, which names the pair shown last, and the slot of
    // that pair.
    w.FormClose();

    ASSERT_TRUE(Memory.Main);
    EXPECT_EQ(Memory.Main->Compiler, "Embarcadero RAD Studio XE7  (Delphi, C++)");
    EXPECT_EQ(Memory.Main->PlatformNumber, x64);
    // The stored name is the item's text without its ending: "TeeChartStd9 add-on" is saved as
    // "TeeChartStd9". The next start has to find the item from this shorter name.
    EXPECT_EQ(Memory.Main->TeeVer, "TeeChartStd9");
    EXPECT_EQ(Memory.Main->PVVer, "Professional");
    EXPECT_EQ(Memory.Main->Language, "German");
    EXPECT_EQ(Memory.Slots.at({XE7, x64}).TeePath, "C:\\tee");

    Facts.Guess = {XE4, x32}; // the next start shows what was saved, not a guess
    // The second presenter reads the same Memory. The guess was changed just before, so a result
    // of XE4 on x32 would mean that the saved key was ignored.
    TWizardPresenter& again = Start();
    EXPECT_EQ(again.CompilerCB.ItemIndex, XE7);
    EXPECT_EQ(again.PlatformCB.ItemIndex, x64);
    EXPECT_EQ(again.TeeCB.Text(), "TeeChartStd9 add-on");
    EXPECT_EQ(again.LanguageCB.Text(), "German");
    EXPECT_TRUE(Host.Boxes.empty());

    // An empty text means that the unattended run ended without an error. It restores from the
    // same store, so its request must carry the pair and the TeeChart choice saved by the window.
    EXPECT_TRUE(UnattendedError().empty());
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].CompilerIndex, XE7);
    EXPECT_EQ(Runs[0].TargetPlatform, Platform::X64);
    EXPECT_EQ(Runs[0].TeeName, "TeeChartStd9");
    EXPECT_EQ(Runs[0].TeePath, "C:\\tee");
}

INSTANTIATE_TEST_SUITE_P(Stores, FirstChoicesTest,
                         ::testing::Values(FirstChoicesCase{false}, FirstChoicesCase{true}));

// Goes away from a pair and back, then restarts, so the choices are checked once from the slots in
// memory and once from the store.
TEST_F(WizardPresenterTest, ChoicesComeBackPerPairAndAfterARestart) {
    TWizardPresenter& w = Start();
    Choose(XE7, x64);
    SelectTee(2);
    w.TeePathE.Text = "C:\\tee9";
    w.LanguageCB.SelectText("German");
    Choose(XE8, x32);
    // The slot of XE8 on x32 is still empty. Seeing -1 here shows that the later "TeeChart9
    // add-on" was loaded from the slot and was not simply left in the list.
    EXPECT_EQ(w.TeeCB.ItemIndex, -1);
    Choose(XE7, x64);
    EXPECT_EQ(w.TeeCB.Text(), "TeeChart9 add-on");
    EXPECT_EQ(w.TeePathE.Text, "C:\\tee9");
    EXPECT_TRUE(w.TeePathE.Enabled);
    EXPECT_EQ(w.LanguageCB.Text(), "German");

    TWizardPresenter& again = Restart();
    EXPECT_EQ(again.CompilerCB.ItemIndex, XE7);
    EXPECT_EQ(again.PlatformCB.ItemIndex, x64);
    EXPECT_EQ(again.TeeCB.Text(), "TeeChart9 add-on");
    EXPECT_EQ(again.TeePathE.Text, "C:\\tee9");
    EXPECT_EQ(Memory.Slots.at({XE7, x64}).TeeVer, "TeeChart9");
    EXPECT_TRUE(Host.Boxes.empty());
}

// Changing the language list does not touch the slot or ActiveProps; the text is read from the
// control when a switch saves the shown pair. Code that reads the slot before then sees the old
// value.
TEST_F(WizardPresenterTest, LanguageAloneIsStoredOnlyByTheNextSwitch) {
    TWizardPresenter& w = Start();
    Choose(XE7, x32);
    w.LanguageCB.SelectText("German");
    w.DebugCB.Checked = false;
    EXPECT_EQ(w.CompilerSlots[XE7][x32].Language, "");
    EXPECT_EQ(w.ActiveProps.Language, "");
    // The pair has not changed, so this saves and loads the same slot. Saving must come first, or
    // the empty stored language would replace "German" in the list.
    w.ShowChosenSlot(); // the edition list changed
    EXPECT_EQ(w.CompilerSlots[XE7][x32].Language, "German");
    EXPECT_EQ(w.ActiveProps.Language, "German");
    EXPECT_EQ(w.LanguageCB.Text(), "German");
}

struct TeeRestoreCase {
    // The TeeChart name as the main key holds it, without "add-on" or "built-in".
    const char* Stored;
    const char* Shown; // empty: no item selected
};

class TeeRestoreTest : public WizardPresenterTest,
                       public ::testing::WithParamInterface<TeeRestoreCase> {};

// The stored path is loaded whichever item is found; the item decides whether the edit is enabled.
// With "TeeChart8" no item matches, so the index is -1 and the edit is disabled, yet it still
// shows the folder.
TEST_P(TeeRestoreTest, StoredTeeChartChoiceSelectsItsItem) {
    StoreMainKey("Embarcadero RAD Studio XE7  (Delphi, C++)", 0, GetParam().Stored);
    TWizardPresenter& w = Start();
    EXPECT_EQ(w.TeeCB.Text(), GetParam().Shown);
    EXPECT_EQ(w.TeePathE.Enabled, w.TeeCB.ItemIndex > 1);
    EXPECT_EQ(w.TeePathE.Text, "C:\\tee");
}

// "NotUse" is matched letter for letter, so "notuse" selects nothing, while "teechartstd9" finds
// its add-on in another letter case. "TeeChartStd" is also the beginning of "TeeChartStd9", so the
// two must be told apart by the whole name.
INSTANTIATE_TEST_SUITE_P(Values, TeeRestoreTest,
                         ::testing::Values(TeeRestoreCase{"NotUse", "NotUse"},
                                           TeeRestoreCase{"notuse", ""},
                                           TeeRestoreCase{"TeeChartStd", "TeeChartStd built-in"},
                                           TeeRestoreCase{"TeeChart9", "TeeChart9 add-on"},
                                           TeeRestoreCase{"TeeChartStd9", "TeeChartStd9 add-on"},
                                           TeeRestoreCase{"teechartstd9", "TeeChartStd9 add-on"},
                                           TeeRestoreCase{"", ""},
                                           TeeRestoreCase{"TeeChart8", ""}));

// The saved language finds its folder as Windows compares names, in any script.
TEST_F(WizardPresenterTest, SavedLanguageSelectsItsFolderInAnyLetterCase) {
    Facts.Languages = {"English", "Ελληνικά"};
    StoreMainKey("Embarcadero RAD Studio XE4  (Delphi, C++)", 0, "NotUse", "Professional",
                 "ελληνικά");
    // The list keeps the folder's own spelling; the saved text serves to find the item and is not
    // shown.
    EXPECT_EQ(Start().LanguageCB.Text(), "Ελληνικά");
}

// An unknown IDE name leaves the IDE list without a selection and does not fall back to the guess,
// here XE8. The other parts of the key are judged one by one.
TEST_F(WizardPresenterTest, UnmatchedTextsLeaveTheirListsAsThePartsSay) {
    Facts.Guess = {XE8, x32};
    StoreMainKey("Embarcadero RAD Studio 2099", 1, "NotUse", "Enterprise", "Klingon");
    TWizardPresenter& w = Start();
    EXPECT_EQ(w.CompilerCB.ItemIndex, -1);
    // The key was stored with platform 1, which is x64 when the IDE is known. With an unknown IDE
    // it is not applied, and the platform stays at x32.
    EXPECT_EQ(w.PlatformCB.ItemIndex, x32);
    EXPECT_EQ(w.PVversionCB.Text(), "Professional");
    EXPECT_EQ(w.LanguageCB.ItemIndex, -1);
    EXPECT_TRUE(w.tbUSE.Checked);
    EXPECT_TRUE(w.tbPathE.Enabled);

    // A switch with no IDE selected keeps the window as it is.
    w.PlatformCB.ItemIndex = x64;
    // Without an IDE there is no slot to save to or load from, so the restored texts must survive
    // the call.
    w.ShowChosenSlot();
    EXPECT_EQ(w.CompilerCB.ItemIndex, -1);
    EXPECT_EQ(w.tbPathE.Text, "C:\\tabrix");
    // Choosing an IDE then shows its slot.
    w.CompilerCB.ItemIndex = XE8;
    // Now a pair exists, XE8 on x64. Its slot is empty, so the box restored from the main key is
    // cleared.
    w.ShowChosenSlot();
    EXPECT_EQ(w.PlatformCB.ItemIndex, x64);
    EXPECT_FALSE(w.tbUSE.Checked);
    // A run without an IDE selected is refused before it starts.
    w.CompilerCB.ItemIndex = -1;
    // The exception comes out of the click itself, before the runner is called, which is why Runs
    // stays empty.
    EXPECT_THROW(w.CompileBClick(), Exception);
    EXPECT_TRUE(Runs.empty());
}

// Without a key the fixture starts on XE4 and x32, so the platform is the part that proves the key
// was read.
TEST_F(WizardPresenterTest, MainKeyOnX64NamingXE4RestoresXE4OnX64) {
    StoreMainKey("Embarcadero RAD Studio XE4  (Delphi, C++)", 1);
    TWizardPresenter& w = Start();
    EXPECT_EQ(w.CompilerCB.ItemIndex, XE4);
    EXPECT_EQ(w.PlatformCB.ItemIndex, x64);
}

// Item 1 and a path typed for item 3 are combined on purpose: the request takes the path text from
// the edit even while the edit is disabled, and UseTee and TeeAddOn tell the run what the choice
// means.
TEST_F(WizardPresenterTest, CompileFillsTheRequestFromTheControls) {
    Facts.Guess = {XE8, x32};
    TWizardPresenter& w = Start();
    SelectTee(3);
    w.TeePathE.Text = "C:\\tee";
    SelectTee(1); // the path stays, disabled
    w.mlUSE.Checked = true;
    w.mlUSEClick();
    w.mlPathE.Text = "C:\\ml";
    w.rcChartPack.Checked = true;
    w.DebugCB.Checked = false;
    Host.Messages = {"old line"};
    // A hidden window shows no box for a completed run, which leaves this test with the request
    // alone.
    Host.Shown = false;
    w.CompileBClick();

    ASSERT_EQ(Runs.size(), 1u);
    const RecompileRequest& r = Runs[0];
    // "old line" is gone: the click clears the messages of the previous run before the new one
    // writes its own.
    EXPECT_EQ(Host.Messages, std::vector<std::string>{"ran"});
    EXPECT_EQ(r.WorkDir, "C:\\Vantrel\\");
    EXPECT_EQ(r.CompilerIndex, XE8);
    EXPECT_EQ(r.CompilerTitle, "Embarcadero RAD Studio XE8  (Delphi, C++)");
    // The folder name follows from the version number: XE8 has version 22, so the library folder
    // is "LibD22".
    EXPECT_EQ(r.CompilerVersion, 22);
    EXPECT_EQ(r.LibDir, "LibD22");
    EXPECT_EQ(r.TargetPlatform, Platform::X32);
    EXPECT_EQ(r.SysProps.KnownPackagesKey, "Known 4");
    EXPECT_EQ(r.Edition, "Professional");
    EXPECT_EQ(r.Language, "English");
    EXPECT_TRUE(r.UseTee);
    EXPECT_FALSE(r.TeeAddOn);
    EXPECT_EQ(r.TeeName, "TeeChartStd");
    EXPECT_EQ(r.TeePath, "C:\\tee");
    EXPECT_FALSE(r.UseTabrix);
    EXPECT_TRUE(r.UseMacrolet);
    EXPECT_EQ(r.MacroletPath, "C:\\ml");
    EXPECT_FALSE(r.DebugInfo);
    EXPECT_TRUE(r.InstallPackages);
    EXPECT_TRUE(r.RecompileMainPack && r.RecompileChartPack);
    EXPECT_FALSE(r.RecompileExportPack || r.RecompileTabrixPack || r.RecompileTabrixChartPack);
    EXPECT_EQ(r.SystemDir, "C:\\Windows\\System32");
    EXPECT_EQ(r.VersionText, "2.1.6");
}

TEST_F(WizardPresenterTest, NoSecondRunAndNoCloseWhileARunWaits) {
    // Optional, so that a runner that was not called leaves it empty and fails the comparison with
    // false below.
    std::optional<bool> canCloseDuringRun;
    int runs = 0;
    // The runner is called inside CompileBClick, so its body acts at the moment a real run would
    // be waiting. It goes through the fixture's Wizard because w is not yet initialised when the
    // lambda is made.
    TWizardPresenter& w = Create([&](const RecompileRequest&, TRunEvents&) {
        ++runs;
        canCloseDuringRun = Wizard->CanClose();
        // This nested click has to return without calling the runner; otherwise it would come back
        // to this line again and again, and the count would pass 1.
        Wizard->CompileBClick(); // clicked again while the run waits
        return Ended(TRunEnd::Completed);
    });
    w.CompileBClick();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(canCloseDuringRun, false);
    EXPECT_TRUE(w.CanClose());
}

// The run returns the error that ended it; the window shows it in its error box.
TEST_F(WizardPresenterTest, ARunThatFailsEndsAndTheNextOneStarts) {
    int runs = 0;
    TWizardPresenter& w = Create([&](const RecompileRequest&, TRunEvents&) {
        ++runs;
        TRunOutcome outcome;
        // The error travels as a value inside the outcome, so no exception passes through the
        // click handler.
        outcome.Ending =
            EndingOf(std::make_exception_ptr(EFileError("Cannot write recompile.log")));
        return outcome;
    });
    w.CompileBClick();
    // The running mark must be taken back after a failure too. If it stayed set, the second click
    // below would be ignored like the nested one in the test before, and the count would stay at
    // 1.
    EXPECT_FALSE(w.Running());
    EXPECT_EQ(w.LastOutcome().End(), TRunEnd::Failed);
    EXPECT_EQ(Host.RunErrors, std::vector<std::string>{"Cannot write recompile.log"});
    w.CompileBClick();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Host.RunErrors.size(), 2u);
}

// The window ends each kind of run with its own box; a hidden one only with
// what needs an answer (an error, an empty folder box).
TEST_F(WizardPresenterTest, EachEndingHasItsBoxInTheWindow) {
    const std::string log = DisplayPath("C:\\Vantrel\\recompile.log");
    // This text is built from the outcome made below: one package in the list and not compiled
    // gives "1 of 1", and the rolled back IDE state gives the clause about the packages being as
    // before.
    const std::string failed = "Failed: 1 of 1 package not compiled; the IDE's packages are as "
                               "they were before this run. See " +
                               log + ".";
    const struct {
        TRunEnd End;
        // Expected boxes start with their kind, so a warning shown as an error fails even when its
        // words are right.
        std::vector<std::string> Shown;  // the boxes of a shown window
        std::vector<std::string> Hidden; // of a hidden one
    } cases[] = {
        {TRunEnd::Completed,
         {"Information: " + LibraryFoldersInformation({"C:\\Vantrel\\LibD18"})},
         {}},
        {TRunEnd::SomeFailed, {"Warning: " + failed}, {}},
        {TRunEnd::NothingCompiled, {"Warning: " + std::string(NoPackageCompiledLine)}, {}},
        {TRunEnd::StoppedAtFolderBox,
         {"Error: Please fill in the TeeChart path"},
         {"Error: Please fill in the TeeChart path"}},
        {TRunEnd::Failed, {"Run error: The run failed"}, {"Run error: The run failed"}},
        {TRunEnd::Refused,
         {"Run error: Another recompile is running"},
         {"Run error: Another recompile is running"}},
    };
    // The runner captures this variable by reference. The loop sets it before a click, which lets
    // one presenter go through the six endings, shown and hidden, in twelve runs.
    TRunEnd end = TRunEnd::Completed;
    TWizardPresenter& w = Create([&](const RecompileRequest&, TRunEvents&) {
        TRunOutcome outcome = Ended(end);
        outcome.LibraryFolder = "C:\\Vantrel\\LibD18";
        // The details stay the same for the six endings, so the choice of box must come from the
        // ending and not from the package list.
        outcome.Packages = {{"pvx.dpk", TCompileResult::NotCompiled, {}, {}, {}}};
        outcome.Ide = TIdeState::RolledBack;
        outcome.RunLog = "C:\\Vantrel\\recompile.log";
        return outcome;
    });
    for (const auto& c : cases)
        for (const bool shown : {true, false}) {
            // The number tells both values apart in a failure message: an ending with value 3
            // gives 6 when hidden and 7 when shown.
            SCOPED_TRACE(static_cast<int>(c.End) * 2 + shown);
            end = c.End;
            Host.Shown = shown;
            // One Host serves the twelve runs, so what the run before left there must be removed
            // first.
            Host.Boxes.clear();
            Host.FocusedBox.reset();
            w.CompileBClick();
            EXPECT_EQ(Host.Boxes, shown ? c.Shown : c.Hidden);
            // The focus goes to the empty folder box even when the window is hidden, so it is
            // expected for both values of shown.
            EXPECT_EQ(Host.FocusedBox, c.End == TRunEnd::StoppedAtFolderBox
                                           ? std::optional{FolderBox::TeeChart}
                                           : std::nullopt);
        }
}

struct StoreFailureCase {
    bool Unreadable;
    bool WriteFails;
    std::vector<std::string> Boxes;
    // Counts saves that went through: a failed save leaves it at 0, and a whole close adds 1.
    int Writes;
};

class StoreFailureTest : public WizardPresenterTest,
                         public ::testing::WithParamInterface<StoreFailureCase> {};

// Choose changes slots in memory without writing, so the one expected write comes from FormClose.
// After a failed restore, closing neither writes nor adds a second box.
TEST_P(StoreFailureTest, IsReportedInABoxAndLeavesTheStoreAlone) {
    Memory.Unreadable = GetParam().Unreadable;
    Memory.WriteFails = GetParam().WriteFails;
    Start();
    Choose(XE8, x64);
    Wizard->FormClose();
    EXPECT_EQ(Host.Boxes, GetParam().Boxes);
    EXPECT_EQ(Memory.Writes, GetParam().Writes);
}

INSTANTIATE_TEST_SUITE_P(Failures, StoreFailureTest,
                         ::testing::Values(
                             // A restore that failed would save empty choices over the unread ones.
                             StoreFailureCase{true, false, {"Error! State is not restored!"}, 0},
                             StoreFailureCase{false, true, {"Error! State is not saved!"}, 0},
                             StoreFailureCase{false, false, {}, 1}));

struct UnattendedCase {
    // The language as given to the unattended run, in whatever letter case.
    const char* Argument;
    const char* Language; // selected for the run
    std::vector<std::string> RunLines;
    TRunEnd End;
    TExitStatus Status;
    std::vector<std::string> Boxes{}; // how the ending shows beside the lines
};

class UnattendedTest : public WizardPresenterTest,
                       public ::testing::WithParamInterface<UnattendedCase> {};

// The language argument replaces the saved one for this run. "German" must still be in the main
// key afterwards, or an unattended run would change what the window shows next time.
TEST_P(UnattendedTest, RunsOnceWithTheSavedSettingsAndSavesNothing) {
    StoreMainKey("Embarcadero RAD Studio XE7  (Delphi, C++)", 1, "TeeChart9", "Professional",
                 "German");
    const TExitStatus status = UnattendedRun(
        GetParam().Argument, [&](const RecompileRequest& request, TRunEvents& events) {
            // The runner keeps the request, replays the lines through the events as a run would
            // report them, and then ends as the case says. Lines and ending are separate inputs,
            // so the status can be shown to depend on the ending.
            Runs.push_back(request);
            for (const std::string& line : GetParam().RunLines)
                events.Line(line);
            return Ended(GetParam().End);
        });
    EXPECT_EQ(status, GetParam().Status);

    ASSERT_EQ(Runs.size(), 1u);
    // An unknown language such as "Klingon" reaches the request as an empty text and not as the
    // saved "German".
    EXPECT_EQ(Runs[0].Language, GetParam().Language);
    EXPECT_EQ(Runs[0].CompilerIndex, XE7);
    EXPECT_EQ(Runs[0].TargetPlatform, Platform::X64);
    EXPECT_EQ(Runs[0].TeeName, "TeeChart9");
    EXPECT_EQ(Host.Messages, GetParam().RunLines);
    EXPECT_EQ(Host.Boxes, GetParam().Boxes);
    EXPECT_EQ(Memory.Main->Language, "German");
    EXPECT_EQ(Memory.Writes, 0) << "nothing was saved";
}

// The status follows from how the run ended, whatever its lines say.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UnattendedTest,
    ::testing::Values(UnattendedCase{"english",
                                     "English",
                                     {"pvx.dpk compiled", "Done"},
                                     TRunEnd::Completed,
                                     ExitAllCompiled},
                      UnattendedCase{
                          "GERMAN", "German", {"Done"}, TRunEnd::Completed, ExitAllCompiled},
                      UnattendedCase{"Klingon", "", {"Done"}, TRunEnd::Completed, ExitAllCompiled},
                      UnattendedCase{"English",
                                     "English",
                                     {"pvx.dpk compiled", "pvxChart.dpk not compiled!", "Done"},
                                     TRunEnd::SomeFailed,
                                     ExitSomeNotCompiled},
                      UnattendedCase{"English",
                                     "English",
                                     {NoPackageCompiledLine},
                                     TRunEnd::NothingCompiled,
                                     ExitSomeNotCompiled},
                      // An empty folder box ends the run before it compiles anything, as errors do.
                      UnattendedCase{"English",
                                     "English",
                                     {},
                                     TRunEnd::StoppedAtFolderBox,
                                     ExitRunFailed,
                                     {"Error: Please fill in the TeeChart path"}},
                      UnattendedCase{"English",
                                     "English",
                                     {},
                                     TRunEnd::Failed,
                                     ExitRunFailed,
                                     {"Run error: The run failed"}},
                      UnattendedCase{"English",
                                     "English",
                                     {},
                                     TRunEnd::Refused,
                                     ExitRunFailed,
                                     {"Run error: Another recompile is running"}}));

// A misspelt language must not run with the resources an earlier run left.
struct LanguageCase {
    const char* Argument;
    // The error message lists these sorted, so a case can give them in another order.
    std::vector<std::string> Languages; // in listing order
    const char* Found;                  // or the error
};

class FindLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// Result and error text go into the same string, so one expected text covers both outcomes, and an
// error where a folder was expected shows its message in the failure.
TEST_P(FindLanguageTest, TakesTheFolderInAnyLetterCaseOrNamesTheLanguagesThere) {
    const LanguageCase& c = GetParam();
    std::string found;
    try {
        found = FindLanguage(c.Languages, "C:\\Vantrel\\Res", c.Argument);
    } catch (const EUnknownLanguage& error) {
        found = error.Message();
    }
    EXPECT_EQ(found, c.Found);
}

// The result is spelt as the folder is: "gERMAN" gives "German". Letter case is ignored but
// accents are not, so "Ελληνικα" does not find "Ελληνικά". An empty argument is an unknown
// language like others, and an empty list has its own ending of the message.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FindLanguageTest,
    ::testing::Values(
        LanguageCase{"gERMAN", {"English", "German"}, "German"},
        // Letter case in every script, as Windows compares folder names.
        LanguageCase{"ελληνικά", {"English", "Ελληνικά"}, "Ελληνικά"},
        LanguageCase{"РУССКИЙ", {"English", "Русский"}, "Русский"},
        LanguageCase{"Ελληνικα",
                     {"Ελληνικά"},
                     "No language \"Ελληνικα\" under C:\\Vantrel\\Res; the languages are: "
                     "Ελληνικά."},
        LanguageCase{"Germn",
                     {"german", "English", "Czech"},
                     "No language \"Germn\" under C:\\Vantrel\\Res; the languages are: Czech, "
                     "English, german."},
        LanguageCase{"",
                     {"English"},
                     "No language \"\" under C:\\Vantrel\\Res; the languages "
                     "are: English."},
        LanguageCase{"English",
                     {},
                     "No language \"English\" under C:\\Vantrel\\Res; it holds no language "
                     "folder."}));

// The window shows the box and goes on; unattended, a run on the first guess
// would deliver packages for a choice the user never made.
TEST_F(WizardPresenterTest, UnattendedSettingsThatCannotBeReadEndTheRunBeforeItStarts) {
    Memory.Unreadable = true;
    EXPECT_EQ(UnattendedError(), "The settings cannot be read");
    EXPECT_TRUE(Runs.empty());
    // The error is handed to the caller as text, so it must not also appear as a box or a message
    // line.
    EXPECT_TRUE(Host.Boxes.empty());
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(Memory.Writes, 0);
}

// A missing store, unlike an unreadable one, does not stop an unattended run: the guess and the
// same defaults as in the window make up the request.
TEST_F(WizardPresenterTest, UnattendedRunOnAFirstStartUsesTheGuessAndTheDefaults) {
    Facts.Guess = {2, x64};
    EXPECT_EQ(UnattendedRun("English",
                            [&](const RecompileRequest& request, TRunEvents&) {
                                Runs.push_back(request);
                                return Ended(TRunEnd::Completed);
                            }),
              ExitAllCompiled);
    ASSERT_EQ(Runs.size(), 1u);
    EXPECT_EQ(Runs[0].CompilerIndex, 2);
    EXPECT_EQ(Runs[0].TargetPlatform, Platform::X64);
    EXPECT_FALSE(Runs[0].UseTee);
    EXPECT_FALSE(Runs[0].UseTabrix || Runs[0].UseMacrolet);
    EXPECT_EQ(Runs[0].Edition, "Professional");
    EXPECT_TRUE(Runs[0].DebugInfo && Runs[0].InstallPackages && Runs[0].RecompileMainPack);
    // The guess must not be saved as if the user had chosen it, so the store still has no main
    // key.
    EXPECT_FALSE(Memory.Main);
    EXPECT_EQ(Memory.Writes, 0);
}

} // namespace
