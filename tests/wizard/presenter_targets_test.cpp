// The window's runs over several targets: "All installed IDEs" and "x32 and
// x64", each target's choices, the progress in the title, the summary and
// the ending, on a made-up machine with two IDEs installed.

#include "tests/support/temp_folder.h"
#include "tests/wizard/presenter_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the presenter over several targets without compiling anything. The fixture lays out IDE
// folders and package sources in a temporary folder, and its target runner notes what it was asked
// to run and returns a made-up outcome. The tests choose entries in the two lists, click compile,
// and compare the noted requests with the messages, boxes, title and exit status. A test must
// change the stored settings, facts or source files before StartWithTargets, which hands them to
// the window. FailingTarget and HeldTarget are read only while a target runs.
constexpr int Florence = 12;

// Leaving out the third argument makes a package that counts as not registered: the summary
// expects "2 packages compiled and delivered, 1 registered" from two compiled packages of which
// only one has a registered path.
TPackageResult Package(const char* source, TCompileResult result, const char* registered = "") {
    TPackageResult package;
    package.Source = source;
    package.Result = result;
    package.Registered = registered;
    return package;
}

class PresenterTargetsTest : public WizardPresenterFixture {
  protected:
    // The folder that stands for the whole machine: the work folder "lib" and one "ide" folder for
    // each installed IDE lie in it.
    TempFolder Machine;
    std::vector<RecompileRequest> Targets;
    std::vector<std::string> CaptionsSeen; // the title as each target ran
    // Both titles are compared with TargetTitle while a target runs, so they must be spelled as
    // Title() spells them. Left empty they match no target, and all targets complete.
    std::string FailingTarget;             // the title of a target that fails
    std::string HeldTarget;                // the title of a target that another program's run holds

    // Of the four IDEs touched here only XE4 (sources 18) and Florence (sources 37) have both a
    // compiler and sources, so "all" on both platforms comes to 2 x 2 = 4 targets. XE7 and XE5
    // each lack one half and must be left out. Adding a source or an IDE here changes the counts
    // that the tests expect.
    PresenterTargetsTest() {
        // XE4 and 13 Florence installed with package sources; XE5's sources
        // but no XE5; XE7 installed without sources.
        Facts.WorkDir = Machine / "lib\\";
        Machine.MakeFolder("lib/Source/ChartPack");
        for (const char* source : {"lib/Source/FMXpvxd18.dpk", "lib/Source/FMXpvxd37.dpk",
                                   "lib/Source/ChartPack/FMXpvxcd19.dpk"})
            Machine.Write(source, "package");
        for (const int ide : {XE4, XE7, Florence})
            for (const int platform : {x32, x64}) {
                const std::string root = Machine / ("ide" + std::to_string(ide));
                Machine.MakeFolder("ide" + std::to_string(ide) + "/Bin");
                // Both platforms of an IDE share one root folder; they differ only in the compiler
                // file written to its "Bin". That file is empty, which is enough because the
                // made-up runner never starts it.
                Facts.SysCompilers[ide][platform].RootDir = root;
                Machine.Write(
                    "ide" + std::to_string(ide) + "/Bin/" + Platforms[platform].CompilerFile, "");
            }
    }

    // Starts the window; its targets' runs are noted and come out as
    // FailingTarget says.
    TWizardPresenter& StartWithTargets() {
        // The presenter takes two runners. The first, for a single run, ends as failed and notes
        // nothing, so a choice of several targets that went there by mistake would leave Targets
        // empty. The second serves the runs over targets.
        Wizard = std::make_unique<TWizardPresenter>(
            Host, *Store,
            [](const RecompileRequest&, TRunEvents&) { return Ended(TRunEnd::Failed); },
            [this](const RecompileRequest& request, TRunEvents& events, TSharedRunWork&) {
                Targets.push_back(request);
                // Wizard is read when a target runs, not when the lambda is made; at that time the
                // pointer is not yet set. The title has to be noted here because it is put back
                // once the run is over.
                CaptionsSeen.push_back(Wizard->Caption);
                events.Line("ran " + request.LibDir);
                TRunOutcome outcome = Ended(TRunEnd::Completed);
                // The two parts are joined without a separator, so WorkDir must end with one, as
                // "lib\\" does.
                outcome.LibraryFolder = request.WorkDir + request.LibDir;
                outcome.Packages = {
                    Package("FMXpvxd.dpk", TCompileResult::Compiled),
                    Package("dclFMXpvxd.dpk", TCompileResult::Compiled, "C:\\dcl.bpl")};
                // The packages stay in the outcome as compiled, yet the expected summary line
                // speaks only of the refusal: the ending decides, not the package list.
                if (TargetTitle(request) == HeldTarget) {
                    outcome.Ending =
                        TRunRefused{"Another recompile is changing the IDE (process 7)"};
                    outcome.Ide = TIdeState::Unchanged;
                }
                // Checked after HeldTarget, so a target named by both comes out as failed. The
                // second package is replaced by one that is neither compiled nor registered, which
                // gives "1 of 2 packages not compiled".
                if (TargetTitle(request) == FailingTarget) {
                    outcome.Ending = TRunSomeFailed{};
                    outcome.Packages[1] = Package("dclFMXpvxd.dpk", TCompileResult::NotCompiled);
                    outcome.Ide = TIdeState::RolledBack;
                }
                return outcome;
            });
        Wizard->FormCreate(Facts);
        Wizard->FormShow();
        return *Wizard;
    }

    // The lists are changed one after the other with the handler called after each, as a user
    // would do it; the first call therefore still sees the earlier platform.
    void ChooseAll() {
        Wizard->CompilerCB.ItemIndex = AllIdesIndex;
        Wizard->ShowChosenSlot();
        Wizard->PlatformCB.ItemIndex = BothPlatformsIndex;
        Wizard->ShowChosenSlot();
    }

    // Builds the expected title from the IDE table rather than with TargetTitle, so that a wrong
    // title from the program does not also become the expected one.
    static std::string Title(int ide, const char* platform) {
        return std::string(IdeVersions[ide].ListText) + ", " + platform;
    }
};

TEST_F(PresenterTargetsTest, AllInstalledIdesOnBothPlatformsRunEachTargetWithProgressAndSummary) {
    TWizardPresenter& w = StartWithTargets();
    ChooseAll();
    w.CompileBClick();

    ASSERT_EQ(Targets.size(), 4u);
    const std::vector<std::string> titles = {Title(XE4, "x32"), Title(XE4, "x64"),
                                             Title(Florence, "x32"), Title(Florence, "x64")};
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(TargetTitle(Targets[index]), titles[index]);
        EXPECT_EQ(CaptionsSeen[index], "[" + std::to_string(index + 1) + "/4] " + titles[index] +
                                           " - Vantrel FMX recompile wizard (2.1.6)");
    }
    EXPECT_EQ(w.Caption, "Vantrel FMX recompile wizard (2.1.6)");
    EXPECT_EQ(Host.Captions.back(), w.Caption);
    const std::string summary = ": 2 packages compiled and delivered, 1 registered";
    // Pins the order of the whole log: a heading and the run's own line for each target, then the
    // summary, then the ending. The last target's summary is thus the second line from the end,
    // where the tests below look for it.
    EXPECT_EQ(Host.Messages,
              (std::vector<std::string>{
                  "[1/4] " + titles[0], "ran LibD18", "[2/4] " + titles[1], "ran LibD18",
                  "[3/4] " + titles[2], "ran LibD37", "[4/4] " + titles[3], "ran LibD37",
                  "Summary:", "[1/4] " + titles[0] + summary, "[2/4] " + titles[1] + summary,
                  "[3/4] " + titles[2] + summary, "[4/4] " + titles[3] + summary, "Done"}));
    // Four targets name only two folders: x32 and x64 of one IDE both deliver to LibD18 or LibD37,
    // and a folder that comes up twice is listed once.
    EXPECT_EQ(Host.Boxes, (std::vector<std::string>{
                              "Information: Recompiled files are in the\r\n\"" +
                              DisplayPath(Machine / "lib\\LibD18") + "\",\r\n\"" +
                              DisplayPath(Machine / "lib\\LibD37") +
                              "\" folders.\r\n\r\nBe sure that your Delphi/BCB Library path is "
                              "set up correctly."}));
    EXPECT_EQ(ExitStatusOf(*w.LastTargets()), ExitAllCompiled);
}

TEST_F(PresenterTargetsTest, AFailedTargetIsNamedInTheSummaryAndTheEndingWithAWarning) {
    FailingTarget = Title(Florence, "x64");
    TWizardPresenter& w = StartWithTargets();
    ChooseAll();
    w.CompileBClick();

    ASSERT_EQ(Targets.size(), 4u);
    // Stops the test before size() - 2 is used as an index, since the unsigned subtraction would
    // wrap round on a shorter list.
    ASSERT_GE(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[Host.Messages.size() - 2],
              "[4/4] " + FailingTarget +
                  ": Failed: 1 of 2 packages not compiled; the IDE's packages are as they were "
                  "before this run");
    const std::string ending = "Failed: 1 of 4 targets (" + FailingTarget +
                               "); the IDE's packages of the failed targets are as they were "
                               "before this run, the other 3 targets completed.";
    EXPECT_EQ(Host.Messages.back(), ending);
    EXPECT_EQ(Host.Boxes, (std::vector<std::string>{"Warning: " + ending}));
    EXPECT_EQ(ExitStatusOf(*w.LastTargets()), ExitSomeNotCompiled);
}

// A target that another program's run holds did not run: it is told apart
// from one that failed, and the run ends with status 1, as a single run that
// another holds does.
TEST_F(PresenterTargetsTest, ATargetHeldByAnotherRunIsRefusedNotFailed) {
    HeldTarget = Title(Florence, "x64");
    TWizardPresenter& w = StartWithTargets();
    ChooseAll();
    w.CompileBClick();

    ASSERT_GE(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[Host.Messages.size() - 2],
              "[4/4] " + HeldTarget +
                  ": Refused: Another recompile is changing the IDE (process 7); nothing was "
                  "changed");
    const std::string ending = "Refused: another recompile held 1 of 4 targets (" + HeldTarget +
                               "), which did not run, the other 3 targets completed.";
    EXPECT_EQ(Host.Messages.back(), ending);
    EXPECT_EQ(Host.Boxes, (std::vector<std::string>{"Warning: " + ending}));
    EXPECT_EQ(ExitStatusOf(*w.LastTargets()), ExitRunFailed);

    // Beside a target that failed, the ending counts both as failed; still status 1.
    FailingTarget = Title(XE4, "x32");
    // The second click adds to the same host, so the first run's lines are dropped. HeldTarget is
    // still set; with FailingTarget the second run has one failed and one held target, named in
    // the order they ran.
    Host.Messages.clear();
    w.CompileBClick();
    EXPECT_TRUE(Host.Messages.back().starts_with("Failed: 2 of 4 targets (" + FailingTarget + "; " +
                                                 HeldTarget + "); "))
        << Host.Messages.back();
    // A failure alone gives ExitSomeNotCompiled, but the held target beside it turns the status
    // into ExitRunFailed.
    EXPECT_EQ(ExitStatusOf(*w.LastTargets()), ExitRunFailed);
}

// Each target runs with its own saved choices where its IDE and platform has
// them, else with those on screen; the language is the screen's for all.
TEST_F(PresenterTargetsTest, ATargetTakesItsSavedChoicesElseTheOnesOnScreen) {
    StoreMainKey(IdeVersions[XE4].ListText, x32);
    // Only Florence x64 gets a slot, and its values differ from the main key's. Its empty tbPath
    // must reach the target as empty, not be filled from the screen, while its "German" must give
    // way to the screen's language.
    Memory.Slots[{Florence, x64}] = Trw_CompilerProps{.Compiler = "",
                                                      .TeeVer = "TeeChart9",
                                                      .TeePath = "C:\\tee64",
                                                      .PVVer = "Professional",
                                                      .Language = "German",
                                                      .mlUSE = true,
                                                      .tbPath = "",
                                                      .mlPath = "C:\\ml64"};
    TWizardPresenter& w = StartWithTargets();
    // Differs from the stored "C:\\tabrix", so a target that took the main key's path instead of
    // the screen's would be noticed.
    w.tbPathE.Text = "C:\\tabrix on screen"; // not yet stored anywhere
    ChooseAll();
    w.CompileBClick();

    ASSERT_EQ(Targets.size(), 4u);
    for (const RecompileRequest& target : Targets) {
        EXPECT_EQ(target.Language, "English") << TargetTitle(target);
        const bool saved =
            target.CompilerIndex == Florence && target.TargetPlatform == Platform::X64;
        EXPECT_EQ(target.TeeAddOn, saved) << TargetTitle(target);
        EXPECT_EQ(target.TeePath, saved ? "C:\\tee64" : "C:\\tee") << TargetTitle(target);
        EXPECT_EQ(target.UseMacrolet, saved) << TargetTitle(target);
        EXPECT_EQ(target.TabrixPath, saved ? "" : "C:\\tabrix on screen") << TargetTitle(target);
    }
}

// The targets that the lists choose never become a saved choice: the main
// key keeps the last IDE and platform shown, and the next start shows those.
TEST_F(PresenterTargetsTest, TheAllItemsAreNotSavedAsAChoice) {
    // Starts from XE4 on x32 so that XE7 on x64, expected below, cannot simply be the value stored
    // at the outset.
    StoreMainKey(IdeVersions[XE4].ListText, x32);
    TWizardPresenter& w = StartWithTargets();
    Choose(XE7, x64);
    ChooseAll();
    w.FormClose();

    ASSERT_TRUE(Memory.Main);
    EXPECT_EQ(Memory.Main->Compiler, IdeVersions[XE7].ListText);
    EXPECT_EQ(Memory.Main->PlatformNumber, x64);
    // Start replaces the presenter that w refers to, so w must not be used from here on. The store
    // outlives both and carries the choice over.
    TWizardPresenter& again = Start();
    EXPECT_EQ(again.CompilerCB.ItemIndex, XE7);
    EXPECT_EQ(again.PlatformCB.ItemIndex, x64);
}

TEST_F(PresenterTargetsTest, OneIdeOnBothPlatformsShowsItsX32SlotAndRunsBoth) {
    TWizardPresenter& w = StartWithTargets();
    Choose(XE4, x32);
    w.PlatformCB.ItemIndex = BothPlatformsIndex;
    w.ShowChosenSlot();
    EXPECT_EQ(w.PlatformCB.ItemIndex, BothPlatformsIndex);
    // The list keeps showing "both", while the settings being edited are those of a real platform,
    // x32.
    EXPECT_EQ(w.ActiveProps.PlatformNumber, x32);
    w.CompileBClick();

    ASSERT_EQ(Targets.size(), 2u);
    EXPECT_EQ(TargetTitle(Targets[0]), Title(XE4, "x32"));
    EXPECT_EQ(TargetTitle(Targets[1]), Title(XE4, "x64"));
}

TEST_F(PresenterTargetsTest, NoInstalledIdeWithSourcesEndsBeforeAnyRun) {
    // What is left is the chart source for 19, whose IDE is not installed, and IDEs without
    // sources, so no target remains.
    std::filesystem::remove(Machine.Path("lib/Source/FMXpvxd18.dpk"));
    std::filesystem::remove(Machine.Path("lib/Source/FMXpvxd37.dpk"));
    TWizardPresenter& w = StartWithTargets();
    ChooseAll();
    EXPECT_THROW(w.CompileBClick(), Exception);
    EXPECT_TRUE(Targets.empty());
    // The error must not leave the window marked as running.
    EXPECT_FALSE(w.Running());
}

} // namespace
