// The native build's front end: the unattended mode on a console. The wizard
// window is the Windows build's; this program runs a recompile with the
// settings saved in the registry file store and prints what the window shows.

#include "engine/recompile_run.h"
#include "util/errors.h"
#include "wizard/ide_catalogue.h"
#include "wizard/unattended_run.h"

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

const int ExitUsage = 64;

// Message boxes cannot wait for anybody here: their texts are printed.
class TConsoleHost : public TWizardHost {
  public:
    void ClearMessages() override {}
    void AddMessage(const std::string& line) override { std::cout << line << std::endl; }
    void SetBusy(bool) override {}
    void ShowError(const std::string& text) override {
        std::cerr << "Error: " << text << std::endl;
    }
    void ShowInformation(const std::string& text) override {
        std::cout << "Information: " << text << std::endl;
    }
    void FocusFolderBox(FolderBox) override {}
    bool Visible() const override { return false; }
    void ShowMessage(const std::string& text) override { std::cout << text << std::endl; }
};

void PrintUsage() {
    std::cerr << "Usage: recompile LANGUAGE\n"
                 "Rebuilds the library's packages unattended with the settings saved by the\n"
                 "wizard window, in the language LANGUAGE (a folder under \"Res\"). The program\n"
                 "must lie in the library's installation folder.\n"
                 "\n"
                 "The wizard window itself belongs to the Windows build: run recompile.exe on\n"
                 "Windows, or on Linux under Wine: wine recompile.exe\n"
                 "\n"
                 "Exit status: 0 every package compiled; 1 an error ended the run;\n"
                 "2 the run ended and at least one package did not compile; 64 usage.\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return ExitUsage;
    }
    TConsoleHost host;
    try {
        TRegistrySettingsStore settings;
        TWizardPresenter wizard(host, settings, RunRecompile);
        wizard.FormCreate(ReadMachineFacts(WorkDir()));
        return RunUnattended(wizard, argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "recompile: " << error.what() << std::endl;
        return ExitRunFailed;
    }
}
