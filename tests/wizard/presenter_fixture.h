#pragma once

// A wizard window without a screen or a machine: the facts made up in memory,
// a host that notes what it is shown, and the settings kept in memory unless
// a test chooses another store.

#include "tests/support/recording_host.h"
#include "util/errors.h"
#include "wizard/unattended_run.h"
#include "wizard/wizard_presenter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr int XE4 = 0, XE7 = 3, XE8 = 4;
inline constexpr int x32 = 0, x64 = 1;

// What a made-up run came to.
inline TRunOutcome Ended(TRunEnd end) {
    TRunOutcome outcome;
    switch (end) {
    case TRunEnd::Completed:
        outcome.Ending = TRunCompleted{};
        break;
    case TRunEnd::SomeFailed:
        outcome.Ending = TRunSomeFailed{};
        break;
    case TRunEnd::NothingCompiled:
        outcome.Ending = TRunNothingCompiled{};
        break;
    case TRunEnd::StoppedAtFolderBox:
        outcome.Ending =
            TRunStoppedAtFolderBox{FolderBox::TeeChart, "Please fill in the TeeChart path"};
        break;
    case TRunEnd::Failed:
        outcome.Ending = EndingOf(std::make_exception_ptr(Exception("The run failed")));
        break;
    case TRunEnd::Refused:
        outcome.Ending = TRunRefused{"Another recompile is running"};
        break;
    }
    return outcome;
}

class TFakeHost : public TRecordingHostOf<TWizardHost> {
  public:
    bool Shown = true;

    void ShowMessage(const std::string& text) override { Boxes.push_back(text); }
    bool Visible() const override { return Shown; }
    std::vector<std::string> Captions;
    void ShowCaption(const std::string& caption) override { Captions.push_back(caption); }
};

// Keeps what the presenter saves as it was handed over.
class TMemorySettingsStore : public TSettingsStore {
  public:
    std::optional<Trw_CompilerProps> Main;
    std::map<std::pair<int, int>, Trw_CompilerProps> Slots; // by IDE and platform
    int Writes = 0;
    bool Unreadable = false; // there, but neither readable nor writable
    bool WriteFails = false;

    bool SettingsMissing() const override { return !Unreadable && !Main; }

    void ReadMainKey(Trw_CompilerProps& props) const override {
        if (Unreadable || !Main)
            throw ERegistryError("The settings cannot be read");
        props = *Main;
    }

    bool ReadSlotKey(int ide, int platform, Trw_CompilerProps& slot) const override {
        const auto stored = Slots.find({ide, platform});
        if (Unreadable || stored == Slots.end())
            return false;
        Trw_CompilerProps read = stored->second;
        read.Compiler = slot.Compiler;
        read.PlatformNumber = slot.PlatformNumber;
        slot = read;
        return true;
    }

    bool WriteSettings(const Trw_CompilerProps& active, const TCompilerSlots& slots) override {
        if (Unreadable || WriteFails)
            return false;
        ++Writes;
        Main = active;
        for (int ide = 0; ide < IdeCount; ++ide)
            for (int platform = 0; platform < PlatformCount; ++platform)
                if (SupportsPlatform(ide, platform))
                    Slots[{ide, platform}] = slots[ide][platform];
        return true;
    }
};

class WizardPresenterFixture : public ::testing::Test {
  protected:
    TMemorySettingsStore Memory;
    TSettingsStore* Store = &Memory;
    TMachineFacts Facts = MadeUpFacts();
    TFakeHost Host;
    std::vector<RecompileRequest> Runs;
    std::unique_ptr<TWizardPresenter> Wizard;
    std::unique_ptr<TWizardChoices> Choices;

    static TMachineFacts MadeUpFacts() {
        TMachineFacts facts;
        facts.VersionText = "2.1.6";
        facts.WorkDir = "C:\\Vantrel\\";
        facts.SystemDir = "C:\\Windows\\System32";
        facts.CommonDocsDir = "C:\\Users\\Public\\Documents";
        for (int ide = 0; ide < IdeCount; ++ide)
            facts.SysCompilers[ide][x32].KnownPackagesKey = "Known " + std::to_string(ide);
        facts.Languages = {"German", "English"};
        facts.LanguageIndex = 1;
        return facts;
    }

    // A presenter on the fixture's store and facts whose runs go to run.
    TWizardPresenter& Create(TRecompileRunner run) {
        Wizard = std::make_unique<TWizardPresenter>(Host, *Store, std::move(run));
        Wizard->FormCreate(Facts);
        return *Wizard;
    }

    // Creates the window and runs its show step, as "Continue" does.
    TWizardPresenter& Start() {
        Create([this](const RecompileRequest& request, TRunEvents& events) {
            Runs.push_back(request);
            events.Line("ran");
            return Ended(TRunEnd::Completed);
        });
        Wizard->FormShow();
        return *Wizard;
    }

    // Runs the unattended mode on choices without a window, its runs going to
    // run and its lines to the host.
    TExitStatus UnattendedRun(const std::string& argument, const TRecompileRunner& run) {
        Host.Shown = false;
        Choices = std::make_unique<TWizardChoices>(*Store);
        Choices->FormCreate(Facts);
        return RunUnattended(*Choices, argument, Host, {}, run);
    }

    // Runs the unattended mode with its runs noted; the error that ended it,
    // or empty when none did.
    std::string UnattendedError() {
        try {
            UnattendedRun("English", [this](const RecompileRequest& request, TRunEvents&) {
                Runs.push_back(request);
                return Ended(TRunEnd::Completed);
            });
        } catch (const Exception& error) {
            return error.Message();
        }
        return {};
    }

    // Closes the window as "Exit", Esc or the close box do, and starts anew.
    TWizardPresenter& Restart() {
        Wizard->FormClose();
        return Start();
    }

    // The user picks an IDE, then a platform: one change handling each.
    void Choose(int ide, int platform) {
        Wizard->CompilerCB.ItemIndex = ide;
        Wizard->ShowChosenSlot();
        Wizard->PlatformCB.ItemIndex = platform;
        Wizard->ShowChosenSlot();
    }

    // Keeps a main key as an earlier session would have left it.
    void StoreMainKey(const std::string& compiler, std::int32_t x64OS,
                      const std::string& teeVer = "NotUse",
                      const std::string& pvVer = "Professional",
                      const std::string& language = "English") {
        Memory.Main = Trw_CompilerProps{.Compiler = compiler,
                                        .TeeVer = teeVer,
                                        .TeePath = "C:\\tee",
                                        .PVVer = pvVer,
                                        .Language = language,
                                        .tbUSE = true,
                                        .mlUSE = false,
                                        .tbPath = "C:\\tabrix",
                                        .mlPath = "C:\\macrolet",
                                        .PlatformNumber = x64OS};
    }

    void SelectTee(int index) {
        Wizard->TeeCB.ItemIndex = index;
        Wizard->TeeCBChange();
    }
};
