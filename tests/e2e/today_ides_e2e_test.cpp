// Whole runs for the IDEs of today: 13 Florence with its 64-bit IDE, 10.4
// Sydney without one, and the IDE's own package folders.

#include "tests/e2e/recompile_run_fixture.h"

namespace {

// A run on a copy of the 13 Florence sample, whose IDE has "bin64\bds.exe".
class FlorenceRunTest : public testing::Test {
  protected:
    // With its variable unset this throws while the fixture is being built, before the test body
    // starts.
    SampleCopy Sample{"VR_E2E_SAMPLE_FLORENCE"};
    RecordingEvents Host;

    std::string Log() const { return Sample.Read("lib\\recompile.log"); }
    // The full path in the copy: "Bpl\\Win64" gives the x64 package folder below "37.0".
    std::string Studio(const std::string& relative) const {
        return Sample / ("docs\\Embarcadero\\Studio\\37.0\\" + relative);
    }
    std::string InstalledLine(const std::string& bpl, const std::string& description) const {
        return "Installed package " + DisplayPath(bpl) + " (" + description + ")";
    }
    // The pane's lines of a run of the three chosen packages whose design-time
    // packages were registered from bplDir.
    Lines RegisteredRun(const std::string& bplDir, const RecompileRequest& request) const {
        // Each pack gives four lines: the run-time package, an empty line, the design-time package
        // and its registration. The 6 passed to AllLoadLine is three packs of two packages.
        return {"FMXpvxd37.dpk compiled",
                "",
                "dclFMXpvxd37.dpk compiled",
                InstalledLine(bplDir + "\\dclFMXpvxd37.bpl", "Vantrel FMX"),
                "FMXpvxcd37.dpk compiled",
                "",
                "dclFMXpvxcd37.dpk compiled",
                InstalledLine(bplDir + "\\dclFMXpvxcd37.bpl", "Vantrel FMX Chart Pack"),
                "FMXpvxed37.dpk compiled",
                "",
                "dclFMXpvxed37.dpk compiled",
                InstalledLine(bplDir + "\\dclFMXpvxed37.bpl", "Vantrel FMX Export Pack"),
                AllLoadLine(6, request),
                "Library path: added " + DisplayPath(request.WorkDir + "LibD37"),
                "Done"};
    }
    // The entries stand in name order, "cd" before "d" before "ed", and not in the order in which
    // the packs are built.
    static Values Registered(const std::string& bplDir) {
        return {{bplDir + "\\dclFMXpvxcd37.bpl", "Vantrel FMX Chart Pack"},
                {bplDir + "\\dclFMXpvxd37.bpl", "Vantrel FMX"},
                {bplDir + "\\dclFMXpvxed37.bpl", "Vantrel FMX Export Pack"}};
    }
    // Both keys must match what SampleCopy::Request puts into KnownPackagesKey for the platform; a
    // differing name here would make the checks for an empty list pass without proving anything.
    std::string KnownPackagesX64Key() const { return Sample.IdeUserKey() + "\\Known Packages x64"; }
    std::string KnownPackagesX32Key() const { return Sample.IdeUserKey() + "\\Known Packages"; }
};

// The x32 defaults are "Bpl" and "Dcp" themselves, with no platform folder below them.
TEST_F(FlorenceRunTest, X32RegistersInTheIdesListFromTheStudioBplFolder) {
    const RecompileRequest request = Sample.Request(Florence, Platform::X32);
    const std::string bplDir = Studio("Bpl");

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages, RegisteredRun(bplDir, request));
    EXPECT_EQ(KnownPackages(KnownPackagesX32Key()), Registered(bplDir));
    // The sample has a 64-bit IDE too, so an x32 run must leave that IDE's list alone.
    EXPECT_TRUE(KnownPackages(KnownPackagesX64Key()).empty());
    EXPECT_TRUE(Sample.Exists("docs\\Embarcadero\\Studio\\37.0\\Dcp\\dclFMXpvxd37.dcp"));
    // On x32 the run-time package is also delivered to the system folder, for which "sys" stands
    // in.
    EXPECT_TRUE(Sample.Exists("sys\\FMXpvxd37.bpl"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "BPL folder: " + DisplayPath(bplDir) + " (the default)\r\n"));
    EXPECT_TRUE(Contains(log, "DCP folder: " + DisplayPath(Studio("Dcp")) + " (the default)\r\n"));
    EXPECT_TRUE(Contains(log, "\\Bin\\dcc32.exe\" dclFMXpvxd37.dpk"));
    EXPECT_FALSE(Contains(log, "64-bit IDE"));
}

// Mirrors the x32 test with the lists exchanged: the same lines in the pane, but the folders end
// in "Win64" and the x32 list has to stay empty.
TEST_F(FlorenceRunTest, X64BuildsTheDesignTimePackagesForThe64BitIdeAndRegistersThemInItsList) {
    const RecompileRequest request = Sample.Request(Florence, Platform::X64);
    const std::string bplDir = Studio("Bpl\\Win64");

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages, RegisteredRun(bplDir, request));
    EXPECT_EQ(KnownPackages(KnownPackagesX64Key()), Registered(bplDir));
    EXPECT_TRUE(KnownPackages(KnownPackagesX32Key()).empty());
    // On x64 the run-time package is delivered beside the 64-bit IDE's program, where the x32 run
    // uses the system folder.
    EXPECT_TRUE(Sample.Exists("ide\\Bin64\\FMXpvxd37.bpl"));
    EXPECT_FALSE(Sample.Exists("ide\\Bin64\\dclFMXpvxd37.bpl")); // design-time packages stay out
    EXPECT_TRUE(Sample.Exists("docs\\Embarcadero\\Studio\\37.0\\Dcp\\Win64\\dclFMXpvxd37.dcp"));
    // The stand-in compiler names its platform in the packages it writes.
    EXPECT_TRUE(Contains(
        Sample.Read("docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\dclFMXpvxd37.bpl"), "Win64"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "\\Bin\\dcc64.exe\" dclFMXpvxd37.dpk"));
    // The design-time packages must come from the 64-bit compiler as well, so the 32-bit one may
    // not appear in the log at all.
    EXPECT_FALSE(Contains(log, "dcc32.exe"));
    // This is the note that a run leaves when it skips design-time packages, as the Sydney test
    // expects.
    EXPECT_FALSE(Contains(log, "x32 package in x64 compiler"));
    EXPECT_TRUE(Contains(log, "64-bit IDE: " + DisplayPath(Sample / "ide\\bin64\\bds.exe") +
                                  "; design-time packages are built for it and registered "
                                  "under HKEY_CURRENT_USER\\" +
                                  KnownPackagesX64Key() + "\r\n"));
    EXPECT_TRUE(Contains(log, "AKnowPack: " + KnownPackagesX64Key() + " - dclfmxpvxd37.bpl"));
}

// The IDE's "Package DPL Output" and "Package DCP Output" with the user's own
// $(BDSCOMMONDIR) and $(Platform): delivered and registered there.
TEST_F(FlorenceRunTest, TheIdesPackageFoldersWithTheirMacrosTakeThePlaceOfTheDefaults) {
    RecompileRequest request = Sample.Request(Florence, Platform::X64);
    request.RecompileChartPack = request.RecompileExportPack = false;
    // Only the parent folders are made here; the "Win64" level, which comes from the macro, is
    // left to the run.
    Sample.MakeFolder("shared/Bpl");
    Sample.MakeFolder("shared/Dcp");
    // The macro's value is put under the request's EnvironmentKey, so
    // "$(BDSCOMMONDIR)\\Bpl\\$(Platform)" becomes "shared\\Bpl\\Win64" in the copy.
    PutValue(request.SysProps.EnvironmentKey, "BDSCOMMONDIR", Sample / "shared");
    PutValue(request.SysProps.LibraryKey, "Package DPL Output",
             "$(BDSCOMMONDIR)\\Bpl\\$(Platform)");
    PutValue(request.SysProps.LibraryKey, "Package DCP Output",
             "$(BDSCOMMONDIR)\\Dcp\\$(Platform)");
    const std::string bplDir = Sample / "shared\\Bpl\\Win64";

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages[3], InstalledLine(bplDir + "\\dclFMXpvxd37.bpl", "Vantrel FMX"));
    EXPECT_EQ(KnownPackages(KnownPackagesX64Key()),
              (Values{{bplDir + "\\dclFMXpvxd37.bpl", "Vantrel FMX"}}));
    for (const char* name : {"FMXpvxd37", "dclFMXpvxd37"}) {
        EXPECT_TRUE(Sample.Exists("shared\\Bpl\\Win64\\" + std::string(name) + ".bpl")) << name;
        EXPECT_TRUE(Sample.Exists("shared\\Dcp\\Win64\\" + std::string(name) + ".dcp")) << name;
    }
    // The setting replaces the default folder; a second delivery to the default would show here.
    EXPECT_FALSE(Sample.Exists("docs\\Embarcadero\\Studio\\37.0\\Bpl\\Win64\\FMXpvxd37.bpl"));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "BPL folder: " + DisplayPath(bplDir) +
                                  " (the IDE's \"Package DPL Output\")\r\n"));
    EXPECT_TRUE(Contains(log, "DCP folder: " + DisplayPath(Sample / "shared\\Dcp\\Win64") +
                                  " (the IDE's \"Package DCP Output\")\r\n"));
}

// One macro without a value discards the whole setting, and the run goes on to its end with the
// default folder.
TEST_F(FlorenceRunTest, AnUnknownMacroLeavesTheDefaultAndTheLogSaysWhy) {
    RecompileRequest request = Sample.Request(Florence, Platform::X32);
    request.RecompileChartPack = request.RecompileExportPack = false;
    PutValue(request.SysProps.LibraryKey, "Package DPL Output", "$(VANTREL_NO_SUCH_VARIABLE)\\Bpl");

    RunWithoutError(request, Host);

    EXPECT_EQ(Host.Messages[3], InstalledLine(Studio("Bpl\\dclFMXpvxd37.bpl"), "Vantrel FMX"));
    const std::string log = Log();
    // Both log lines are matched as one string, which also proves that the reason stands directly
    // before the folder that was used.
    EXPECT_TRUE(Contains(log, "Passed over the IDE's \"Package DPL Output\" = "
                              "\"$(VANTREL_NO_SUCH_VARIABLE)\\Bpl\" of HKEY_CURRENT_USER\\" +
                                  request.SysProps.LibraryKey +
                                  ": $(VANTREL_NO_SUCH_VARIABLE) has no value; the default "
                                  "folder is used\r\nBPL folder: " +
                                  DisplayPath(Studio("Bpl")) + " (the default)\r\n"));
}

// Packages of x32 and x64 have the same names: a package folder that the
// IDE's settings give both platforms is refused before anything changes,
// whichever platform runs, also when named through a link to it.
TEST_F(FlorenceRunTest, APackageFolderThatBothPlatformsUseIsRefused) {
    // Both requests come from one copy and so share its registry key: a setting written for x64 is
    // there for the x32 run to find.
    const RecompileRequest x32 = Sample.Request(Florence, Platform::X32);
    const RecompileRequest x64 = Sample.Request(Florence, Platform::X64);
    struct Case {
        std::string Setting;
        std::string Folder; // as the refusal names it on x32
    };
    // Each case points an x64 setting at the default folder of x32, so the two platforms meet in
    // one folder while x32 has no setting of its own.
    std::vector<Case> cases{{"Package DCP Output", x32.SysProps.DcpDir},
                            {"Package DPL Output", x32.SysProps.BplDir}};
    // The folder is created first so that the link has a target. Where no link can be made, the
    // two plain cases still run.
    fs::create_directories(Sample.Path("docs/Embarcadero/Studio/37.0/Bpl"));
    if (MakeLink(Sample.Path("docs/Embarcadero/Studio/37.0/Bpl"), Sample.Path("docs/BplLink")))
        cases.push_back({"Package DPL Output", Sample / "docs\\BplLink"});
    for (const Case& shared : cases) {
        PutValue(x64.SysProps.LibraryKey, shared.Setting, shared.Folder);
        for (const RecompileRequest* request : {&x32, &x64}) {
            // The loop goes over the addresses of the two requests, so comparing them tells which
            // platform is running.
            const bool onX32 = request == &x32;
            const std::string kind = shared.Setting == "Package DPL Output" ? "BPL" : "DCP";
            // The message names the folder as the running platform knows it. In the link case x32
            // reports its default "Bpl" and x64 reports "docs\\BplLink", though both are the same
            // folder.
            const std::string folder =
                onX32 ? (kind == "BPL" ? x32.SysProps.BplDir : x32.SysProps.DcpDir) : shared.Folder;
            const std::string message = FailedRun(*request, Host).StopMessage();
            EXPECT_EQ(message,
                      "The " + kind + " folder " + DisplayPath(folder) +
                          " is also a package folder of Embarcadero RAD Studio 13 Florence on " +
                          (onX32 ? "x64" : "x32") +
                          ": packages of x32 and x64 have the same names, so a run for one "
                          "platform would replace the other's. Give each platform folders of "
                          "its own (the IDE's \"Package DPL Output\" and \"Package DCP Output\" "
                          "of HKEY_CURRENT_USER\\" +
                          Sample.IdeUserKey() + "\\Library\\Win32 and \\Win64) and start again.")
                << shared.Folder;
            // The library's output folder is missing and the pane is empty, so the refusal came
            // before any building. Host serves all the cases, and one stray line would fail the
            // later ones too.
            EXPECT_FALSE(Sample.Exists("lib\\LibD37"));
            EXPECT_TRUE(Host.Messages.empty());
        }
        // The setting has to go before the next case; otherwise the DCP clash would still stand
        // while the BPL clash is being tested.
        TRegistry registry(TRootKey::CurrentUser);
        ASSERT_TRUE(registry.OpenKey(x64.SysProps.LibraryKey, false));
        registry.DeleteValue(shared.Setting);
    }
    // The same x64 request now succeeds, which ties the refusals to the setting and shows that
    // they left nothing behind that blocks a run.
    RunWithoutError(x64, Host); // each platform in its own folders again
    EXPECT_EQ(Host.Messages.back(), "Done");
}

TEST_F(FlorenceRunTest, TheRunning64BitIdeRefusesTheRun) {
    const RecompileRequest request = Sample.Request(Florence, Platform::X64);
    // A named object, so that it lives past the run below. The process is started from the copy's
    // own "bds.exe", and its id must appear in the message.
    const BackgroundProgram ide(Sample.Path("ide/Bin64/bds.exe").string(), {});

    EXPECT_EQ(FailedRun(request, Host).StopMessage(),
              "Close Embarcadero RAD Studio 13 Florence (bds.exe, process " +
                  std::to_string(ide.Id()) +
                  ") before recompiling: the IDE keeps the library's "
                  "packages loaded.");
    EXPECT_FALSE(Sample.Exists("lib\\LibD37"));
}

// The request still asks for installation and names a Known Packages key for x64. What keeps the
// design-time packages out is that this sample has no 64-bit IDE.
TEST(SydneyRunTest, X64WithoutA64BitIdeLeavesTheDesignTimePackagesOut) {
    const SampleCopy sample{"VR_E2E_SAMPLE_SYDNEY"};
    RecordingEvents host;
    const RecompileRequest request = sample.Request(Sydney, Platform::X64);

    RunWithoutError(request, host);

    // An empty line follows each run-time package as in a Florence run, but no design-time package
    // comes after it, so 3 packages are counted instead of 6.
    EXPECT_EQ(host.Messages,
              (Lines{"FMXpvxd27.dpk compiled", "", "FMXpvxcd27.dpk compiled", "",
                     "FMXpvxed27.dpk compiled", "", AllLoadLine(3, request),
                     "Library path: added " + DisplayPath(request.WorkDir + "LibD27"), "Done"}));
    EXPECT_TRUE(KnownPackages(request.SysProps.KnownPackagesKey).empty());
    // The run-time packages are delivered as usual, both beside the IDE's 64-bit programs and to
    // the default x64 package folder.
    EXPECT_TRUE(sample.Exists("ide\\Bin64\\FMXpvxd27.bpl"));
    EXPECT_TRUE(sample.Exists("docs\\Embarcadero\\Studio\\21.0\\Bpl\\Win64\\FMXpvxd27.bpl"));
    const std::string log = sample.Read("lib\\recompile.log");
    // The log has to give the reason for leaving packages out, since the pane says nothing about
    // it.
    EXPECT_TRUE(Contains(log, " x32 package in x64 compiler\r\n"));
    EXPECT_FALSE(Contains(log, "AKnowPack"));
    EXPECT_FALSE(Contains(log, "64-bit IDE"));
}

} // namespace
