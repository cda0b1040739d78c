// Whole recompile runs on a copy of the laid-out sample with the stand-in IDE:
// the real process runner and registry of the build.

#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/file_attributes.h"

namespace {

// The stand-in compiler's first and, when it fails without a message, last line.
std::string StandInBanner(int platformIndex) {
    // The index is the one Sample.Request takes: 1 gives "Win64", and 0, like any other number,
    // "Win32". The text must match the sample compiler's line exactly, since the tests compare
    // whole messages with it.
    return std::string("Embarcadero Delphi for ") + (platformIndex == 1 ? "Win64" : "Win32") +
           " compiler version 0.0 (stand-in)";
}

// Covers a Win32 run of all three packs from start to end, over a registry that already holds
// entries, and then repeats it. The first half checks what is delivered, registered and logged;
// the second that the same request adds nothing twice.
TEST_F(RecompileRunTest, X32RunDeliversRegistersAndReplacesAnOlderInstallation) {
    const RecompileRequest request = Sample.Request(0);
    const std::string& key = request.SysProps.KnownPackagesKey;
    // Same file name as a package of this run but in another folder, so the run has to find it by
    // name and not by full path. The entry below it belongs to something else and must survive
    // both runs.
    PutKnownPackage(key, "C:\\Old Vantrel\\Bpl\\dclFMXpvxd18.bpl", "Vantrel FMX");
    PutKnownPackage(key, "C:\\Other\\dclOther.bpl", "Other");
    // The macros, the quoted entry and the blank at the end are there to be kept. The run may
    // append ";" and its own folder but not tidy what stood before, so the result holds a blank
    // directly before that semicolon.
    const std::string otherEntries = "$(BDSLIB)\\$(Platform)\\release; \"C:\\Other Lib\" ";
    PutSearchPath(request.SysProps.LibraryKey, otherEntries);
    // WorkDir ends with a backslash, so names are appended to it directly here and in the other
    // tests; the folder that goes into the search path has none at its end.
    const std::string libraryFolder = request.WorkDir + "LibD18";

    const TRunOutcome outcome = RunWithoutError(request, Host);

    // The order is part of the check: in each pack the runtime package comes before the
    // design-time one. Each package gives two lines, the compile result and its registration, and
    // the second is empty for a runtime package. Three packs of two packages make the 6 that the
    // load check counts.
    EXPECT_EQ(Host.Messages, (Lines{"FMXpvxd18.dpk compiled", "", "dclFMXpvxd18.dpk compiled",
                                    InstalledLine("dclFMXpvxd18.bpl", "Vantrel FMX"),
                                    "FMXpvxcd18.dpk compiled", "", "dclFMXpvxcd18.dpk compiled",
                                    InstalledLine("dclFMXpvxcd18.bpl", "Vantrel FMX Chart Pack"),
                                    "FMXpvxed18.dpk compiled", "", "dclFMXpvxed18.dpk compiled",
                                    InstalledLine("dclFMXpvxed18.bpl", "Vantrel FMX Export Pack"),
                                    AllLoadLine(6, request),
                                    "Library path: added " + DisplayPath(libraryFolder), "Done"}));
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), otherEntries + ";" + libraryFolder);
    for (const char* name : {"FMXpvxd18", "dclFMXpvxd18", "FMXpvxcd18", "dclFMXpvxcd18"}) {
        EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\" + std::string(name) + ".bpl"))
            << name;
        EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Dcp\\" + std::string(name) + ".dcp"))
            << name;
    }
    // A runtime package is delivered twice, to the IDE's Bpl folder and to the system folder,
    // which is "sys" in the sample.
    EXPECT_TRUE(Sample.Exists("sys\\FMXpvxd18.bpl"));
    EXPECT_FALSE(Sample.Exists("sys\\dclFMXpvxd18.bpl")); // design-time packages stay out
    Values expected{
        {"C:\\Other\\dclOther.bpl", "Other"},
        {Bpl("dclFMXpvxcd18.bpl"), "Vantrel FMX Chart Pack"},
        {Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX"},
        {Bpl("dclFMXpvxed18.bpl"), "Vantrel FMX Export Pack"},
    };
    // The vectors are compared position by position, and the paths from Bpl() depend on where the
    // sample lies, so the order cannot be written down in the list above.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(KnownPackages(key), expected);

    const std::string log = Log();
    EXPECT_TRUE(Contains(log, " deleted " + DisplayPath("C:\\Old Vantrel\\Bpl\\dclFMXpvxd18.bpl") +
                                  "\r\n"));
    // The option -$D- stands here because the sample's request leaves debug information off; the
    // command cases further down show the line with and without it.
    EXPECT_TRUE(Contains(log, "\\Bin\\dcc32.exe\" FMXpvxd18.dpk -B -M -Z -$D- -JPHNE"));
    EXPECT_TRUE(Contains(log, "Created BPL file: " + DisplayPath(Bpl("FMXpvxd18.bpl")) + "\r\n"));
    EXPECT_TRUE(Contains(log, "CopyFile " + DisplayPath(Sample / "lib\\LibD18\\FMXpvxd18.bpl") +
                                  " to " + DisplayPath((Sample / "sys") + "\\FMXpvxd18.bpl") +
                                  "\r\n"));
    // The run's own lines show their paths as the build shows paths; only the
    // compiler's command line and output are quoted as they are.
    for (const std::string& line : SplitLines(log)) {
        // DisplayPath leaves a line alone whose path is already in the build's form. A difference
        // therefore means that the run logged a path without converting it first.
        if (std::ranges::any_of(PathLinePrefixes,
                                [&line](const char* prefix) { return line.starts_with(prefix); })) {
            EXPECT_EQ(line, DisplayPath(line));
        }
    }
    EXPECT_FALSE(Sample.Exists("lib\\run.bat"));
    EXPECT_FALSE(Sample.Exists("lib\\log.txt"));
    // Checks the text for the user against the folder the outcome reports, so a wrong
    // LibraryFolder in the outcome fails here even when the files themselves went to the right
    // place.
    EXPECT_EQ(LibraryFoldersInformation({outcome.LibraryFolder}),
              "Recompiled files are in the\r\n\"" + DisplayPath(request.WorkDir + "LibD18") +
                  "\" folder.\r\n\r\n"
                  "Be sure that your Delphi/BCB Library path is set up correctly.");
    EXPECT_TRUE(InWorkDir());

    // A second run with the same settings leaves exactly one entry per package
    // and the library path as the first run left it.
    RecordingEvents again;
    // Uses its own recorder, because Host still holds the first run's messages and they serve as
    // the expected text below.
    RunWithoutError(request, again);
    Lines messages = Host.Messages;
    // end()[-2] is the line before "Done". It is the one line that may differ: the first run added
    // the folder to the search path, so the second finds it there and must not append it again.
    messages.end()[-2] = "Library path: already holds " + DisplayPath(libraryFolder);
    EXPECT_EQ(again.Messages, messages);
    EXPECT_EQ(KnownPackages(key), expected);
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), otherEntries + ";" + libraryFolder);
}

// The Win64 run compiles the three runtime packages and passes over their design-time partners
// with a note in the log. That is why the load check counts 3 here and 6 in the Win32 run, and why
// no "Installed package" line is expected.
TEST_F(RecompileRunTest, X64RunUsesDcc64AndBin64AndSkipsDesignTimePackages) {
    RecompileRequest request = Sample.Request(1);
    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages,
              (Lines{"FMXpvxd18.dpk compiled", "", "FMXpvxcd18.dpk compiled", "",
                     "FMXpvxed18.dpk compiled", "", AllLoadLine(3, request),
                     "Library path: added " + DisplayPath(request.WorkDir + "LibD18"), "Done"}));
    // There was no search path before, so the folder stands alone without a semicolon in front.
    // Compare the Win32 run above, where it is appended to existing entries.
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), request.WorkDir + "LibD18");
    EXPECT_TRUE(request.SysProps.LibraryKey.ends_with("\\Library\\Win64"));
    EXPECT_EQ(SearchPath(Sample.Request(0).SysProps.LibraryKey), "(none)"); // Win32 untouched
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Compiler: RAD Studio XE4 x64\r\n"));
    EXPECT_TRUE(Contains(log, "\\Bin\\dcc64.exe\" FMXpvxd18.dpk"));
    EXPECT_FALSE(Contains(log, "dcc32.exe"));
    EXPECT_TRUE(Contains(log, " x32 package in x64 compiler\r\n"));
    EXPECT_FALSE(Contains(log, "AKnowPack"));
    // The second copy of a runtime package goes to the IDE's Bin64 folder for this platform, and
    // the outputs go to Bpl64. The "sys" folder takes Win32 packages, so nothing may appear there.
    EXPECT_TRUE(Sample.Exists("ide\\Bin64\\FMXpvxd18.bpl"));
    EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl64\\FMXpvxed18.bpl"));
    EXPECT_FALSE(Sample.Exists("sys\\FMXpvxd18.bpl"));
}

TEST_F(RecompileRunTest, ACompileErrorShowsItsFirstLineAndDeliversNoOldPackage) {
    // The sample's compiler obeys such directives in a package source: it prints the text after
    // "standin:" as its own output. Two errors and a hint are needed to show that the pane gets
    // the first error and leaves the others to the log.
    AddToSource("FMXpvxd18.dpk", "{standin: Error: E2003 Undeclared identifier: 'Foo'}\r\n"
                                 "{standin: Error: E2029 second error}\r\n"
                                 "{standin: Hint: H2164 later hint}\r\n");
    // A BPL left from an earlier build, an hour old.
    fs::create_directories(Sample.Path("lib/LibD18"));
    Sample.Write("lib\\LibD18\\FMXpvxd18.bpl", "old build");
    // Puts the old file well before the run. It lies exactly where the compiler would write its
    // output, so a delivery that looked merely for a file there would copy it.
    fs::last_write_time(Sample.Path("lib/LibD18/FMXpvxd18.bpl"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    RecompileRequest request = Sample.Request(0);
    // Leaves the main pack with its two packages, one runtime and one design-time. The count "1 of
    // 2 packages not compiled" at the end rests on this.
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    ASSERT_GE(Host.Messages.size(), 3u);
    EXPECT_TRUE(Host.Messages[0].starts_with("delphi18 error: "));
    EXPECT_TRUE(Contains(Host.Messages[0], "Error: E2003 Undeclared identifier: 'Foo'"));
    EXPECT_EQ(Host.Messages[1], "FMXpvxd18.dpk not compiled!");
    EXPECT_EQ(Host.Messages[2], "");
    for (const std::string& line : Host.Messages)
        EXPECT_FALSE(Contains(line, "H2164") || Contains(line, "E2029")) << line;
    // Written as i + 1 < size, and not i < size - 1, because size() is unsigned and the
    // subtraction would wrap round for an empty list. It also keeps the look at the following line
    // inside the vector.
    for (std::size_t i = 0; i + 1 < Host.Messages.size(); ++i) {
        if (Host.Messages[i].ends_with(" not compiled!")) {
            EXPECT_FALSE(Host.Messages[i + 1].starts_with("Installed package ")) << i;
        }
    }
    EXPECT_FALSE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"));
    EXPECT_FALSE(Sample.Exists("sys\\FMXpvxd18.bpl"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "Error: E2029 second error")); // the whole output is in the log
    EXPECT_TRUE(Contains(log, "Package not delivered, it did not compile: " +
                                  DisplayPath(Sample / "lib\\LibD18\\FMXpvxd18.bpl") + "\r\n"));
    EXPECT_FALSE(Contains(log, "Created BPL file: " + DisplayPath(Bpl("FMXpvxd18.bpl"))));
    // One failed package fails the whole run: the design-time package did compile, but what the
    // run had changed in the IDE is taken back, and the last line says so in place of "Done".
    EXPECT_EQ(Host.Messages.back(), RolledBackLine("1 of 2 packages not compiled", request));
}

// Where a platform's run copies runtime packages besides the BPL folder.
struct DeliveryCase {
    const char* Name;
    // The value for Sample.Request: 0 for Win32, 1 for Win64.
    int PlatformIndex;
    const char* SystemCopy;    // of FMXpvxd18.bpl, below the sample copy
    // Appended to both folder names: "" gives "Bpl" and "Dcp", "64" gives "Bpl64" and "Dcp64".
    const char* OutputsSuffix; // of the IDE's "Bpl" and "Dcp" folders
};

class RecompileRunDeliveryTest : public RecompileRunTest,
                                 public testing::WithParamInterface<DeliveryCase> {};

// Fresh output files do not prove a successful compile. Both files exist and are new here, so the
// exit status alone has to keep them from being copied or registered, on either platform.
TEST_P(RecompileRunDeliveryTest, APackageNotCompiledIsNeitherCopiedNorRegistered) {
    // The compiler writes both outputs, prints no error line and ends with 3.
    for (const char* package : {"FMXpvxd18.dpk", "dclFMXpvxd18.dpk"})
        AddToSource(package, "{standin: outputs always}\r\n{standin: exit 3}\r\n");
    RecompileRequest request = Sample.Request(GetParam().PlatformIndex);
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages[0], "delphi18 error: " + StandInBanner(GetParam().PlatformIndex));
    EXPECT_EQ(Host.Messages[1], "FMXpvxd18.dpk not compiled!");
    // A failed package's line ends with "not compiled!", whose exclamation mark keeps it from
    // matching " compiled". A match therefore means that some package was reported as built.
    for (const std::string& line : Host.Messages)
        EXPECT_FALSE(line.ends_with(" compiled")) << line;    // what makes the exit status 2
    EXPECT_TRUE(Sample.Exists("lib\\LibD18\\FMXpvxd18.bpl")); // the compiler's own stays
    EXPECT_FALSE(Sample.Exists(GetParam().SystemCopy));
    const std::string outputs = "docs\\RAD Studio\\11.0\\";
    const std::string suffix = GetParam().OutputsSuffix;
    // On Win32 both packages failed. On Win64 the design-time one is not compiled at all, so its
    // files are absent for another reason, but the folders must look the same.
    for (const char* name : {"FMXpvxd18", "dclFMXpvxd18"}) {
        EXPECT_FALSE(Sample.Exists(outputs + "Bpl" + suffix + "\\" + name + ".bpl")) << name;
        EXPECT_FALSE(Sample.Exists(outputs + "Dcp" + suffix + "\\" + name + ".dcp")) << name;
    }
    // The registry must agree with the folders: an entry for a package that was never copied would
    // make the IDE look for a missing file at its next start.
    EXPECT_TRUE(KnownPackages(request.SysProps.KnownPackagesKey).empty());
    EXPECT_TRUE(Contains(Log(), "Package not delivered, it did not compile: " +
                                    DisplayPath(Sample / "lib\\LibD18\\FMXpvxd18.bpl") + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Platforms, RecompileRunDeliveryTest,
                         testing::Values(DeliveryCase{"X32", 0, "sys\\FMXpvxd18.bpl", ""},
                                         DeliveryCase{"X64", 1, "ide\\Bin64\\FMXpvxd18.bpl", "64"}),
                         [](const testing::TestParamInfo<DeliveryCase>& info) {
                             // GoogleTest builds the test's name from this, and it must be unique
                             // and made of letters, digits and underscores. New cases, here and in
                             // the other lists, need a Name without blanks or punctuation.
                             return info.param.Name;
                         });

// The counterpart of the next test. There, old files carry current times and must be held back;
// here, new files carry times that look old and must be delivered. Comparing a file's time with
// the clock would get both wrong, so a change to the freshness rule has to pass the two together.
TEST_F(RecompileRunTest, OutputsWithTimesBehindTheClockAreThisCompilesOwn) {
    for (const char* package : {"FMXpvxd18.dpk", "dclFMXpvxd18.dpk"})
        AddToSource(package, "{standin: outputs aged 6}\r\n");
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages,
              (Lines{"FMXpvxd18.dpk compiled", "", "dclFMXpvxd18.dpk compiled",
                     InstalledLine("dclFMXpvxd18.bpl", "Vantrel FMX"), AllLoadLine(2, request),
                     "Library path: added " + DisplayPath(request.WorkDir + "LibD18"), "Done"}));
    for (const char* name : {"FMXpvxd18", "dclFMXpvxd18"}) {
        EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\" + std::string(name) + ".bpl"))
            << name;
        EXPECT_TRUE(Sample.Exists("docs\\RAD Studio\\11.0\\Dcp\\" + std::string(name) + ".dcp"))
            << name;
    }
    EXPECT_TRUE(Sample.Exists("sys\\FMXpvxd18.bpl"));
    EXPECT_EQ(KnownPackages(request.SysProps.KnownPackagesKey),
              (Values{{Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX"}}));
}

// The compiler reports success but leaves its output files unwritten, so "compiled" in the pane
// does not mean that there is something to deliver. The leftovers of the earlier build must not be
// taken for the result.
TEST_F(RecompileRunTest, AnOutputTheCompileDidNotWriteIsNotDelivered) {
    AddToSource("FMXpvxd18.dpk", "{standin: outputs never}\r\n");
    // A BPL and DCP left from an earlier build; their times are the clock's.
    fs::create_directories(Sample.Path("lib/LibD18"));
    Sample.Write("lib\\LibD18\\FMXpvxd18.bpl", "old build");
    Sample.Write("lib\\LibD18\\FMXpvxd18.dcp", "old build");
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    // The compile itself counts as good, so the failure must come from the later load check and
    // not from this package's own line.
    EXPECT_EQ(Host.Messages.front(), "FMXpvxd18.dpk compiled");
    EXPECT_FALSE(Sample.Exists("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl"));
    EXPECT_FALSE(Sample.Exists("docs\\RAD Studio\\11.0\\Dcp\\FMXpvxd18.dcp"));
    EXPECT_FALSE(Sample.Exists("sys\\FMXpvxd18.bpl"));
    EXPECT_TRUE(Contains(Log(), "BPL file not delivered, it is older than this compile: " +
                                    DisplayPath(Sample / "lib\\LibD18\\FMXpvxd18.bpl")));
    // The design-time package built, but would not load without its runtime
    // package: the run fails and takes it back.
    EXPECT_TRUE(std::ranges::count(
        Host.Messages, "dclFMXpvxd18.bpl will not load in RAD Studio XE4: FMXpvxd18.bpl not found "
                       "(needed by dclFMXpvxd18.bpl); install it, or add the folder that holds it "
                       "to the IDE's PATH"));
    // The design-time package was built and delivered before the load check failed, so its DCP
    // would still lie here if the roll-back had missed it.
    EXPECT_FALSE(Sample.Exists("docs\\RAD Studio\\11.0\\Dcp\\dclFMXpvxd18.dcp"));
}

// Declared ahead because the two types need each other: RefusalCase has a function that takes the
// test, and the test takes RefusalCase as its parameter type.
class RecompileRunRefusalTest;

struct RefusalCase {
    const char* Name;
    // Spoils the sample or the request; returns the error the run must end with.
    std::string (*Arrange)(RecompileRunRefusalTest& test, RecompileRequest& request);
};

// The lambdas in the case list are not members of the fixture, so the using declarations make the
// members they work with public. Arrange gets the test itself, to spoil its sample or start a
// program.
class RecompileRunRefusalTest : public RecompileRunTest,
                                public testing::WithParamInterface<RefusalCase> {
  public:
    using RecompileRunTest::Sample;
    using RecompileRunTest::StartIde;
    // Kept in the test object because Arrange returns before the run starts. A local in the lambda
    // would be gone by the time the run looks for a running IDE.
    std::unique_ptr<BackgroundProgram> Ide;
};

TEST_P(RecompileRunRefusalTest, EndsTheRunBeforeAnythingChanges) {
    RecompileRequest request = Sample.Request(0);
    // The doubled blank and the part in brackets are meant to be there: the expected errors name
    // "Embarcadero RAD Studio XE4", so the run must cut the title before showing it.
    request.CompilerTitle = "Embarcadero RAD Studio XE4  (Delphi, C++)";
    // Taken before Arrange spoils anything. A new case may therefore change the request, or files
    // this snapshot does not compare, but nothing that Expect() looks at afterwards.
    const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
    const std::string expected = GetParam().Arrange(*this, request);

    const TRunOutcome outcome = FailedRun(request, Host);
    EXPECT_EQ(outcome.StopMessage(), expected);
    EXPECT_EQ(outcome.Ide, TIdeState::Unchanged);
    untouched.Expect();
    // A refusal is reported through the outcome alone. Failures that come after the log's header
    // behave differently and add a "Failed: " line to the pane, as the test of the missing
    // language folder shows.
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_TRUE(KnownPackages(request.SysProps.KnownPackagesKey).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RecompileRunRefusalTest,
    testing::Values(
        RefusalCase{"IdeNotInstalled",
                    [](RecompileRunRefusalTest&, RecompileRequest& request) {
                        // With RootDir empty and RootDirError empty too, the run concludes that
                        // the IDE is not installed and names the registry key it looked in.
                        request.SysProps.RootDir.clear();
                        return std::string("Embarcadero RAD Studio XE4 is not installed on this "
                                           "computer: no RootDir under HKEY_LOCAL_MACHINE\\"
                                           "SOFTWARE\\Embarcadero\\BDS\\11.0");
                    }},
        RefusalCase{"IdeKeyUnreadable",
                    [](RecompileRunRefusalTest&, RecompileRequest& request) {
                        // The registry's own error, not "not installed".
                        request.SysProps.RootDir.clear();
                        // RootDir is empty as in the case before, but a recorded read error has to
                        // win over the "not installed" text and reach the user word for word.
                        request.SysProps.RootDirError =
                            "/etc/registry/HKEY_LOCAL_MACHINE.reg, line 3: unexpected text";
                        return request.SysProps.RootDirError;
                    }},
        RefusalCase{"CompilerMissing",
                    [](RecompileRunRefusalTest& test, RecompileRequest& request) {
                        // RootDir still names an existing folder, so this shows that the run looks
                        // for the compiler itself and does not trust the registry's word that the
                        // IDE is there.
                        fs::remove(test.Sample.Path("ide/Bin/dcc32.exe"));
                        return "Embarcadero RAD Studio XE4 is not installed on this computer: "
                               "its compiler " +
                               DisplayPath(request.SysProps.RootDir + "\\Bin\\dcc32.exe") +
                               " is missing";
                    }},
        RefusalCase{"NotTheInstallationFolder",
                    [](RecompileRunRefusalTest&, RecompileRequest& request) {
                        // An existing folder inside the library, in the form WorkDir needs with a
                        // backslash at its end. What it lacks is the recompile.exe by which the
                        // run knows the installation folder.
                        request.WorkDir = request.WorkDir + "Res\\";
                        return DisplayPath(request.WorkDir) +
                               " is not the library's installation folder: "
                               "recompile.exe must lie there";
                    }},
        RefusalCase{"IdeRunning",
                    [](RecompileRunRefusalTest& test, RecompileRequest&) {
                        // The message contains the process number, which is known only after the
                        // start. This is why Arrange returns the expected text and the case does
                        // not hold it as a constant.
                        test.Ide = test.StartIde();
                        return "Close Embarcadero RAD Studio XE4 (bds.exe, process " +
                               std::to_string(test.Ide->Id()) +
                               ") before recompiling: the IDE keeps the library's packages "
                               "loaded.";
                    }}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.Name; });

// The packs are asked for but none has a source. That must not look like success, unlike a request
// with all packs switched off, which ends with "Done" in the header tests below.
TEST_F(RecompileRunTest, ARunWithoutAnyPackageSourceSaysSoInsteadOfDone) {
    for (const auto& entry : fs::recursive_directory_iterator(Sample.Path("lib/Source")))
        if (entry.path().extension() == ".dpk")
            fs::remove(entry.path());
    const RecompileRequest request = Sample.Request(0);

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages, Lines{NoPackageCompiledLine});
    EXPECT_TRUE(Log().ends_with(std::string(NoPackageCompiledLine) + "\r\n"));
    // With nothing built, the library folder has nothing to offer the IDE, so it must not be put
    // on the search path.
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), "(none)");
}

struct LibraryPathLeftCase {
    const char* Name;
    bool Install;
    const char* SourceDirective; // added to the main package's source
    const char* Failed;          // what the pane's last line says failed; "" when it is "Done"
};

class RecompileRunLibraryPathLeftTest : public RecompileRunTest,
                                        public testing::WithParamInterface<LibraryPathLeftCase> {};

// The library path is set only by a run that installs packages and has compiled them all. Each
// case takes away one of these conditions; the second still succeeds and ends with "Done".
TEST_P(RecompileRunLibraryPathLeftTest, LeavesTheLibraryPathAlone) {
    AddToSource("FMXpvxd18.dpk", GetParam().SourceDirective);
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;
    request.InstallPackages = GetParam().Install;

    RunWithoutError(request, Host);

    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), "(none)");
    EXPECT_FALSE(Contains(Log(), "Library path"));
    // The asterisk reads the first character of Failed. For "" that is the terminating zero, which
    // counts as false and selects "Done"; any other text selects the roll-back line with that text
    // in it.
    EXPECT_EQ(Host.Messages.back(),
              *GetParam().Failed ? RolledBackLine(GetParam().Failed, request) : "Done");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecompileRunLibraryPathLeftTest,
    testing::Values(LibraryPathLeftCase{"APackageDidNotCompile", true,
                                        "{standin: Error: E2003 Undeclared identifier: 'Foo'}\r\n",
                                        "1 of 2 packages not compiled"},
                    LibraryPathLeftCase{"InstallationNotAskedFor", false, "", ""}),
    [](const testing::TestParamInfo<LibraryPathLeftCase>& info) { return info.param.Name; });

// A compiler that fails without an error line is shown by its last line.
TEST_F(RecompileRunTest, AnExitStatusAloneMakesThePackageFail) {
    AddToSource("FMXpvxd18.dpk", "{standin: exit 3}\r\n");
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    ASSERT_GE(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[0], "delphi18 error: " + StandInBanner(0));
    EXPECT_EQ(Host.Messages[1], "FMXpvxd18.dpk not compiled!");
    EXPECT_TRUE(Contains(Log(), " Compile failed: " + StandInBanner(0) + "\r\n"));
}

// The package fails through the system and not through the compiler, so there is no output to
// quote. The pane has to name the program and give the system's reason, and the run goes on to
// report the package as not compiled.
TEST_F(RecompileRunTest, ACompilerThatCannotStartIsSaidPlainly) {
    // Not a program: the checks find the file, the system cannot start it.
    Sample.Write("ide\\Bin\\dcc32.exe", "not a program");
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunRecompile(request, Host);

    ASSERT_GE(Host.Messages.size(), 2u);
    const std::string start = "Cannot start the compiler " +
                              DisplayPath(request.SysProps.RootDir + "\\Bin\\dcc32.exe") + ": ";
    EXPECT_TRUE(Host.Messages[0].starts_with(start)) << Host.Messages[0];
    // The wording after the colon differs between systems, so the test asks just that some text
    // follows the fixed part.
    EXPECT_GT(Host.Messages[0].size(), start.size()); // the system's reason
    EXPECT_EQ(Host.Messages[1], "FMXpvxd18.dpk not compiled!");
    EXPECT_TRUE(Contains(Log(), Host.Messages[0] + "\r\n"));
}

// Folders named in any script, with a '%' as well: no command interpreter and
// no code page stands between the run and the compiler, the IDE's registry
// holds the names exactly.
TEST_F(RecompileRunTest, AnyFolderNameWorks) {
    // Two folder levels, the upper one with blanks and %PATH%. A command interpreter would put the
    // variable's value in its place and the compiler would get a folder that does not exist.
    const std::string library = "J\u00fcrgen Caf\u00e9 %PATH%\\\u03a9\u03bc\u03ad\u03b3\u03b1";
    const std::string ide = "Programme (x86)\\\u00c9mbarcadero";
    const std::string language = "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac";
    const auto move = [this](const std::string& from, const std::string& to) {
        // A rename does not create missing folders, and the library's new name lies one level
        // deeper than its old one.
        fs::create_directories(Sample.Path(to).parent_path());
        fs::rename(Sample.Path(from), Sample.Path(to));
    };
    move("lib", library);
    move("ide", ide);
    // Must come after the library has moved, since it renames a folder at the library's new place.
    move(library + "\\Res\\English", library + "\\Res\\" + language);
    RecompileRequest request = Sample.Request(0);
    // The sample's request names the folders under their first names, so both are set again.
    // WorkDir needs its backslash at the end; RootDir must have none, because "\\Bin\\dcc32.exe"
    // is appended to it.
    request.WorkDir = Sample / (library + "\\");
    request.SysProps.RootDir = Sample / ide;
    request.Language = language;
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunRecompile(request, Host);

    const std::string libraryFolder = request.WorkDir + "LibD18";
    EXPECT_EQ(Host.Messages,
              (Lines{"FMXpvxd18.dpk compiled", "", "dclFMXpvxd18.dpk compiled",
                     InstalledLine("dclFMXpvxd18.bpl", "Vantrel FMX"), AllLoadLine(2, request),
                     "Library path: added " + DisplayPath(libraryFolder), "Done"}));
    EXPECT_EQ(KnownPackages(request.SysProps.KnownPackagesKey),
              (Values{{Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX"}}));
    EXPECT_EQ(SearchPath(request.SysProps.LibraryKey), libraryFolder);
    const std::string log = Sample.Read(library + "\\recompile.log");
    // One log line shows paths in two ways: the folder as the build displays it, and the command
    // exactly as it was passed to the system, with RootDir unconverted.
    EXPECT_TRUE(Contains(log, " Execute in " + DisplayPath(libraryFolder) + ": \"" +
                                  request.SysProps.RootDir + "\\Bin\\dcc32.exe\" FMXpvxd18.dpk"))
        << log;
    EXPECT_TRUE(Sample.Exists(library + "\\Res\\" + language + "\\pvxrcStrings.res"));
}

// A library deep enough that its built files pass 260 characters: only the
// folder a compiler runs in has a limit, and this library keeps under it.
TEST_F(RecompileRunTest, ALibraryWhoseFilesPass260CharactersWorks) {
    std::string library = "deep";
    // Each step adds 7 characters, so a path that starts shorter ends at 238 to 244. The backslash
    // and "LibD18" bring the compiler's folder to 245 to 251, still below 260, and
    // "\\dclFMXpvxd18.bpl" adds 17 more: 262 to 268 for the built file.
    while ((Sample / library).size() < 238)
        library += "\\folder";
    // Creates all levels but the last, which must not exist yet because "lib" itself is renamed to
    // it.
    fs::create_directories(Sample.Path(library).parent_path());
    fs::rename(Sample.Path("lib"), Sample.Path(library));
    RecompileRequest request = Sample.Request(0);
    request.WorkDir = Sample / (library + "\\");
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages.back(), "Done");
    const std::string built = request.WorkDir + "LibD18\\dclFMXpvxd18.bpl";
    // Guards the test's own arithmetic: if a changed name made the path shorter, the run would
    // still succeed but show nothing about long paths.
    EXPECT_GT(built.size(), 260u);
    EXPECT_TRUE(FileExists(built));
    EXPECT_EQ(KnownPackages(request.SysProps.KnownPackagesKey),
              (Values{{Bpl("dclFMXpvxd18.bpl"), "Vantrel FMX"}}));
}

// A warning and a hint do not fail a package. Both are shown ahead of its "compiled" line, and the
// first carries the prefix "delphi18 hint: " although it is a warning.
TEST_F(RecompileRunTest, WarningsOnlyAreShownAsHintsOfACompiledPackage) {
    AddToSource("FMXpvxd18.dpk", "{standin: Warning: W1000 Symbol 'X' is deprecated}\r\n"
                                 "{standin: Hint: H2077 Value never used}\r\n");
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;
    request.InstallPackages = false;

    RunWithoutError(request, Host);

    // Two hint lines, two lines for each of the two packages, the load check and "Done" make 8. No
    // line about the library path is among them, because nothing is installed.
    ASSERT_EQ(Host.Messages.size(), 8u);
    EXPECT_TRUE(Host.Messages[0].starts_with("delphi18 hint: "));
    EXPECT_TRUE(Contains(Host.Messages[0], "Warning: W1000 Symbol 'X' is deprecated"));
    EXPECT_TRUE(Contains(Host.Messages[1], "Hint: H2077 Value never used"));
    EXPECT_EQ(Host.Messages[2], "FMXpvxd18.dpk compiled");
    EXPECT_EQ(Host.Messages[3], "");
    EXPECT_EQ(Host.Messages[4], "dclFMXpvxd18.dpk compiled");
    EXPECT_EQ(Host.Messages[5], ""); // installation not asked for
    // The packages are checked for loading even when they are not to be registered.
    EXPECT_EQ(Host.Messages[6], AllLoadLine(2, request));
}

// The folder boxes depend on the choice alone: a stop at one leaves everything
// as it was, the include files, the previous run log and the library folder too.
TEST_F(RecompileRunTest, AnEmptyFolderBoxStopsTheRunBeforeAnyChange) {
    // The boxes are looked at in the order TeeChart, Tabrix, Macrolet. The first two cases leave a
    // later box empty as well, so that a changed order shows up as a wrong message. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    const struct {
        void (*Choose)(RecompileRequest&);
        const char* Message;
        FolderBox Box;
    } cases[] = {
        // Its box and Tabrix's are empty, but only the first one counts.
        {[](RecompileRequest& r) { r.TeeAddOn = r.UseTabrix = true; },
         "Please fill in the TeeChart path", FolderBox::TeeChart},
        {[](RecompileRequest& r) { r.UseTabrix = r.UseMacrolet = true; },
         "Please fill in the Tabrix path", FolderBox::Tabrix},
        {[](RecompileRequest& r) { r.UseMacrolet = true; }, "Please fill in the Macrolet path",
         FolderBox::Macrolet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        RecompileRequest request = Sample.Request(0);
        c.Choose(request);
        const UntouchedState untouched(Sample, request.SysProps.LibraryKey);
        // A new recorder for each case, or a message from one case would make the next one fail
        // its check for an empty list.
        RecordingEvents host;

        const TRunOutcome outcome = RunRecompile(request, host);

        // get_if gives null when the run ended in any other way. The assertion below then leaves
        // the whole test, later cases included, before the pointer is used.
        const auto* stop = std::get_if<TRunStoppedAtFolderBox>(&outcome.Ending);
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->Request, c.Message);
        EXPECT_EQ(stop->Box, c.Box);
        EXPECT_EQ(outcome.Ide, TIdeState::Unchanged);
        EXPECT_TRUE(host.Messages.empty());
        untouched.Expect();
        EXPECT_TRUE(JournalFiles(Sample).empty());
        EXPECT_FALSE(Sample.Exists("lib\\log.txt")); // no resource compiler ran
    }
}

// The language folder is looked at later than the checks of the refusal tests: the log already has
// its header, and the pane gets one "Failed: " line. The IDE must still be as it was.
TEST_F(RecompileRunTest, AMissingLanguageFolderEndsTheRunAfterTheHeader) {
    RecompileRequest request = Sample.Request(0);
    request.Language = "Klingon";

    // The outcome carries the failure as a stored exception. Throwing it again is how its type can
    // be checked, which the text of the message alone would not show.
    EXPECT_THROW(std::rethrow_exception(FailedRun(request, Host).Error()), EFileError);

    EXPECT_TRUE(Log().ends_with("  WorkDir: " + DisplayPath(request.WorkDir) + "\r\n"));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].starts_with("Failed: ")) << Host.Messages[0];
    EXPECT_TRUE(Host.Messages[0].ends_with("; nothing was changed. See " +
                                           DisplayPath(request.WorkDir + "recompile.log") + "."));
    EXPECT_TRUE(InWorkDir());
}

struct LanguageCase {
    const char* Name;
    const char* Folder;
};

class RecompileRunLanguageTest : public RecompileRunTest,
                                 public testing::WithParamInterface<LanguageCase> {};

TEST_P(RecompileRunLanguageTest, TheLanguageFolderNameIsPlainText) {
    const std::string folder = GetParam().Folder;
    // Copies the folder's files under the new name and creates the folder itself. Without further
    // options fs::copy does not descend into subfolders.
    fs::copy(Sample.Path("lib/Res/English"), Sample.Path("lib/Res/" + folder));
    const std::string unit = Sample.Read("lib\\Res\\English\\pvxStrs.pas");
    // The appended comment marks which folder a unit came from. The check on LibD18 below compares
    // this mark, and the copy marked "outside" would show that the name had been decoded.
    Sample.Write("lib\\Res\\" + folder + "\\pvxStrs.pas", unit + "{ " + folder + " }\r\n");
    // Where the name would lead if its character references were decoded:
    // Res\L\..\..\..\x is the folder "x" beside the installation.
    fs::create_directories(Sample.Path("lib/Res/L"));
    fs::copy(Sample.Path("lib/Res/English"), Sample.Path("x"));
    Sample.Write("x\\pvxStrs.pas", unit + "{ outside }\r\n");
    RecompileRequest request = Sample.Request(0);
    request.Language = folder;
    request.RecompileChartPack = request.RecompileExportPack = false;

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages.front(), "FMXpvxd18.dpk compiled");
    EXPECT_EQ(Sample.Read("lib\\LibD18\\pvxStrs.pas"), unit + "{ " + folder + " }\r\n");
    EXPECT_TRUE(Sample.Exists("lib\\Res\\" + folder + "\\pvxrcStrings.res"));
}

// In the first name &#92; is the character reference of a backslash, so decoding it would turn one
// folder name into a path. The second has a bare ampersand, which begins no reference and must
// also come through as it is.
INSTANTIATE_TEST_SUITE_P(
    Folders, RecompileRunLanguageTest,
    testing::Values(LanguageCase{"CharacterReferences", "L&#92;..&#92;..&#92;..&#92;x"},
                    LanguageCase{"Ampersand", "R&D"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.Name; });

struct HeaderCase {
    const char* Name;
    // Becomes two switches in the test: above 0 sets UseTee, above 1 sets TeeAddOn too.
    int TeeIndex; // 0 NotUse, 1 built-in, 2 add-on
    bool Tabrix;
    bool Macrolet;
    // The lines expected between "Settings:" and the WorkDir line, in the log's order. That order
    // has Macrolet before Tabrix.
    Lines Settings;
};

class RecompileRunHeaderTest : public RecompileRunTest,
                               public testing::WithParamInterface<HeaderCase> {};

TEST_P(RecompileRunHeaderTest, ListsTheChosenSettings) {
    const HeaderCase& c = GetParam();
    RecompileRequest request = Sample.Request(0);
    // With no pack chosen the run writes its header and ends, which keeps the test to the log's
    // text. Nothing was asked for, so "Done" is the right ending here.
    request.RecompileMainPack = request.RecompileChartPack = request.RecompileExportPack = false;
    request.UseTee = c.TeeIndex > 0;
    request.TeeAddOn = c.TeeIndex > 1;
    request.TeeName = c.TeeIndex == 0 ? "" : c.TeeIndex == 1 ? "TeeChartStd" : "TeeChart9";
    // Set in every case, also where the add-on is not chosen. The path must then be missing from
    // the log, as the cases "NoneChosen" and "BuiltInTee" expect.
    request.TeePath = "C:\\Tee";
    request.UseTabrix = c.Tabrix;
    request.TabrixPath = "C:\\Tabrix";
    request.UseMacrolet = c.Macrolet;
    // Two blanks, which this run does not treat as an empty box. The log shows them unchanged, so
    // the expected line has three blanks after its colon: the separator and these two.
    request.MacroletPath = "  ";

    RunWithoutError(request, Host);

    const std::string log = Log();
    const std::size_t settings = log.find("Settings:\r\n");
    ASSERT_NE(settings, std::string::npos);
    std::string expected = "Settings:\r\n";
    for (const std::string& line : c.Settings)
        expected += line + "\r\n";
    expected += "  WorkDir: " + DisplayPath(request.WorkDir) + "\r\n";
    // Compares everything from "Settings:" to the end of the log, so an extra line after WorkDir
    // fails the test as well.
    EXPECT_EQ(log.substr(settings), expected);
    // The first line is taken from the log itself and so matches whatever it says. What is really
    // checked are the lines that follow it.
    EXPECT_TRUE(log.starts_with(log.substr(0, log.find("\r\n")) +
                                "\r\nCompiler: RAD Studio XE4\r\n"
                                "Recompile version 2.1.6.0\r\nVantrel FMX version: "));
    EXPECT_TRUE(Contains(log, "\r\nVantrel FMX edition Professional\r\n"));
    EXPECT_EQ(Host.Messages, Lines{"Done"});
}

INSTANTIATE_TEST_SUITE_P(
    Choices, RecompileRunHeaderTest,
    testing::Values(HeaderCase{"NoneChosen", 0, false, false, {}},
                    HeaderCase{"BuiltInTee", 1, false, false, {"  TeeChartStd"}},
                    HeaderCase{"AddOnTee",
                               2,
                               false,
                               false,
                               {"  TeeChart9", "  TeeChart library: " + DisplayPath("C:\\Tee")}},
                    HeaderCase{"TabrixAndMacrolet",
                               0,
                               true,
                               true,
                               {"  Macrolet", "  Macrolet library:   ", "  Tabrix 4",
                                "  Tabrix 4 library: " + DisplayPath("C:\\Tabrix")}},
                    HeaderCase{"Everything",
                               2,
                               true,
                               true,
                               {"  TeeChart9", "  TeeChart library: " + DisplayPath("C:\\Tee"),
                                "  Macrolet", "  Macrolet library:   ", "  Tabrix 4",
                                "  Tabrix 4 library: " + DisplayPath("C:\\Tabrix")}}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.Name; });

struct CommandCase {
    const char* Name;
    bool DebugInfo;
    const char* TeePath;
    const char* MacroletPath;
    const char* Expected; // the options after the package name
};

class RecompileRunCommandTest : public RecompileRunTest,
                                public testing::WithParamInterface<CommandCase> {};

// Pins the compiler's command line as the log quotes it. The expected text begins with the folder
// and runs on to the next log line, so an option too many, or in another place, fails as surely as
// a missing one.
TEST_P(RecompileRunCommandTest, TheCompilerRunsInItsFolderWithTheseOptions) {
    const CommandCase& c = GetParam();
    fs::create_directories(Sample.Path("tee"));
    RecompileRequest request = Sample.Request(0);
    request.RecompileChartPack = request.RecompileExportPack = false;
    request.InstallPackages = false;
    request.DebugInfo = c.DebugInfo;
    request.TeePath = c.TeePath;
    request.MacroletPath = c.MacroletPath;

    RunWithoutError(request, Host);

    const std::string command = " Execute in " + DisplayPath(request.WorkDir + "LibD18") + ": \"" +
                                request.SysProps.RootDir + "\\Bin\\dcc32.exe\" FMXpvxd18.dpk" +
                                c.Expected + "\r\n Adding compile log\r\n";
    EXPECT_TRUE(Contains(Log(), command)) << command << "\n---\n" << Log();
    EXPECT_EQ(Host.Messages.front(), "FMXpvxd18.dpk compiled");
}

// The folder options have a fixed number of places, and an empty one keeps its semicolon: a
// Macrolet path alone gives ";;C:\\Macrolet", with a Tee path it becomes "C:\\Tee;;C:\\Macrolet".
// When all are empty, -U, -I and -R are left out altogether.
INSTANTIATE_TEST_SUITE_P(
    DebugInfoAndPaths, RecompileRunCommandTest,
    testing::Values(
        CommandCase{"DebugNoPaths", true, "", "",
                    " -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd"},
        CommandCase{
            "NoDebugNoPaths", false, "", "",
            " -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -DTeeChartStd"},
        CommandCase{
            "DebugOnlyMacrolet", true, "", "C:\\Macrolet",
            " -B -M -Z -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee -U\";;C:\\Macrolet\""
            " -I\";;C:\\Macrolet\" -R\";;C:\\Macrolet\" -DTeeChartStd"},
        CommandCase{"NoDebugTeeAndMacrolet", false, "C:\\Tee", "C:\\Macrolet",
                    " -B -M -Z -$D- -JPHNE -JL -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee"
                    " -U\"C:\\Tee;;C:\\Macrolet\" -I\"C:\\Tee;;C:\\Macrolet\""
                    " -R\"C:\\Tee;;C:\\Macrolet\" -DTeeChartStd"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.Name; });

struct UnsafeCase {
    const char* Name;
    // The words by which the error must name the setting, so that the user knows which entry to
    // correct.
    const char* Setting;
    void (*Spoil)(RecompileRequest&);
};

class RecompileRunUnsafeTest : public RecompileRunTest,
                               public testing::WithParamInterface<UnsafeCase> {};

// These settings are checked before the run writes anything at all: neither the library folder nor
// even the log may exist afterwards.
TEST_P(RecompileRunUnsafeTest, EndsTheRunNamingTheSettingBeforeAnythingRuns) {
    RecompileRequest request = Sample.Request(0);
    GetParam().Spoil(request);
    const TRunOutcome outcome = FailedRun(request, Host);
    EXPECT_TRUE(Contains(outcome.StopMessage(), GetParam().Setting)) << outcome.StopMessage();
    EXPECT_EQ(outcome.Ide, TIdeState::Unchanged);
    EXPECT_FALSE(Sample.Exists("lib\\LibD18"));
    EXPECT_FALSE(Sample.Exists("lib\\recompile.log"));
}

// Each value holds a character with a meaning of its own where it would end up. RootDir stands
// between quotes on the command line, so a quote would end it early; a semicolon separates the
// entries of a search path; line breaks and control characters have no place in a path.
INSTANTIATE_TEST_SUITE_P(
    Settings, RecompileRunUnsafeTest,
    testing::Values(
        UnsafeCase{"QuoteInRootDir", "RootDir",
                   [](RecompileRequest& r) { r.SysProps.RootDir += "\" & del *.* & \""; }},
        UnsafeCase{"SemicolonInWorkDir", "library folder (WorkDir)",
                   [](RecompileRequest& r) { r.WorkDir = "C:\\Libs;Old\\"; }},
        UnsafeCase{"LineBreakInTabrixPath", "Tabrix path",
                   [](RecompileRequest& r) { r.TabrixPath = "C:\\x\r\ndel *.*"; }},
        UnsafeCase{"ControlCharacterInMacroletPath", "Macrolet path",
                   [](RecompileRequest& r) { r.MacroletPath = std::string("C:\\a\x1a"); }}),
    [](const testing::TestParamInfo<UnsafeCase>& info) { return info.param.Name; });

// Events that start a second run in this program while the first one is
// under way, as a second window or thread would.
class ReenteringEvents : public RecordingEvents {
  public:
    // Must be set before the run starts and stay valid until it ends, since PackageEnded uses it
    // without a check.
    const RecompileRequest* Request = nullptr;
    std::optional<TRunOutcome> Second;
    void PackageEnded(const TPackageResult& package,
                      const std::vector<std::string>& registration) override {
        RecordingEvents::PackageEnded(package, registration);
        // Starts the second run at the first package's end and not again for later ones. That run
        // reports to its own recorder, so it cannot call back into this function or mix its
        // messages with the outer run's.
        if (!Second) {
            RecordingEvents others;
            Second = RunRecompile(*Request, others);
        }
    }
};

// The installation's lock refuses it as it refuses another program's run.
TEST_F(RecompileRunTest, ASecondRunCannotStartWhileOneIsUnderWay) {
    const RecompileRequest request = MainPackRequest();
    ReenteringEvents events;
    events.Request = &request;

    RunWithoutError(request, events);

    ASSERT_TRUE(events.Second);
    EXPECT_EQ(events.Second->End(), TRunEnd::Refused);
    EXPECT_TRUE(events.Second->StopMessage().starts_with("Another recompile is running in " +
                                                         DisplayPath(Sample / "lib")))
        << events.Second->StopMessage();
    // The refused run must not disturb the one under way, whose own messages still end with
    // "Done".
    EXPECT_EQ(events.Messages.back(), "Done");
    RunWithoutError(request, Host); // and a run after it starts as usual
    EXPECT_EQ(Host.Messages.back(), "Done");
}

// Events that make the run's journal read-only once the run has made its
// last change, so that its commit cannot remove the journal.
class JournalKeepingEvents : public RecordingEvents {
  public:
    std::string Journal;
    void LibraryPathSet(const std::string& line) override {
        RecordingEvents::LibraryPathSet(line);
        // This call comes after the last change and before the commit. Any earlier, the run could
        // no longer write to its journal and would fail for another reason than the one tested.
        SetReadOnly(Journal, true);
    }
};

// The journal stays for the next start, which takes the run's changes back:
// the run says so, and not that it could not restore what it never tried to.
TEST_F(RecompileRunTest, ACommitThatCannotRemoveTheJournalLeavesItForTheNextStart) {
    const RecompileRequest request = MainPackRequest();
    JournalKeepingEvents events;
    events.Journal = Sample / "lib\\recompile.journal";

    const TRunOutcome outcome = RunRecompile(request, events);
    // Undone before any check, so that a failing one cannot leave the file read-only.
    SetReadOnly(events.Journal, false);

    EXPECT_EQ(outcome.End(), TRunEnd::Failed);
    // NotCommitted is distinct from Unchanged and from a finished roll-back: the changes are in
    // place, and the journal that can take them back still exists.
    EXPECT_EQ(outcome.Ide, TIdeState::NotCommitted);
    EXPECT_EQ(events.Messages.back(),
              "Failed: " + outcome.StopMessage() +
                  "; the IDE's packages stay as this run left them until the next start puts "
                  "them back (see the error). See " +
                  DisplayPath(request.WorkDir + "recompile.log") + ".");
    // The journal has to be there, and alone, because the next start needs it to put the IDE's
    // packages back.
    EXPECT_EQ(JournalFiles(Sample), Lines{"recompile.journal"});
}

} // namespace
