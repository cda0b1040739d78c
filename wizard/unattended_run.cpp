/*
 * Drives the wizard's presenter without a window and turns what the run came to into an exit
 * status. RunUnattendedProgram reads the machine's facts, checks the language against them, rolls
 * back a stopped run and then hands a created presenter to RunUnattended, which restores the saved
 * settings and starts the run. The order matters: a wrong language must end the program before the
 * roll-back changes anything. RunCheckProgram takes the same path through the presenter with
 * another runner, and the entry points that return an int turn exceptions into a message to the
 * host and a status.
 */
#include "wizard/unattended_run.h"

#include "engine/journal_recovery.h"
#include "engine/load_check.h"
#include "engine/recompile_run.h"
#include "util/folder_names.h"
#include "util/fs.h"
#include "util/text.h"
#include "wizard/ide_catalogue.h"
#include "wizard/settings_store.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// "English, German": sorted, so that the message reads the same on every file system.
std::string LanguageList(std::vector<std::string> languages) {
    // Compared in lower case, since plain byte order would put "english" after "German". The
    // vector is a copy, so the caller's order stays.
    std::sort(languages.begin(), languages.end(), [](const std::string& a, const std::string& b) {
        return LowerCaseAscii(a) < LowerCaseAscii(b);
    });
    std::string list;
    for (const std::string& language : languages)
        list += (list.empty() ? "" : ", ") + language;
    return list;
}

} // namespace

std::string FindLanguage(const std::vector<std::string>& languages, const std::string& resFolder,
                         const std::string& argument) {
    // The folder's own spelling is returned, not the argument's: "german" finds "German" and gives
    // "German".
    for (const std::string& language : languages)
        if (SameFolderName(language, argument))
            return language;
    const std::string found = languages.empty() ? "it holds no language folder"
                                                : "the languages are: " + LanguageList(languages);
    throw EUnknownLanguage("No language \"" + argument + "\" under " + resFolder + "; " + found +
                           ".");
}

TExitStatus ExitStatusOf(const TRunOutcome& outcome) {
    switch (outcome.End) {
    case TRunEnd::Completed:
        return ExitAllCompiled;
    case TRunEnd::SomeFailed:
    case TRunEnd::NothingCompiled:
        return ExitSomeNotCompiled;
    case TRunEnd::StoppedAtFolderBox:
    case TRunEnd::Failed:
    case TRunEnd::Refused:
        break;
    }
    // The three endings that break out of the switch arrive here.
    return ExitRunFailed;
}

TExitStatus ExitStatusOf(const TTargetsOutcome& outcome) {
    // Refusals are looked at before failures: with one target refused and another failed the
    // status is 1, not 2.
    if (outcome.RefusedCount() > 0) // busy, as a single run that another holds
        return ExitRunFailed;
    return outcome.FailedCount() == 0 ? ExitAllCompiled : ExitSomeNotCompiled;
}

TTargetChoice TargetChoiceOf(const TTargetOptions& options, const TWizardPresenter& wizard) {
    TTargetChoice choice;
    for (const int number : options.CompilerNumbers) {
        const auto ide = std::ranges::find(IdeVersions, number, &IdeVersion::CompilerNumber);
        if (ide == IdeVersions.end())
            throw Exception("--ide " + std::to_string(number) +
                            ": no IDE of the list has this compiler number (18 to 29, 37)");
        // The position in IdeVersions is also the position in CompilerCB, which is filled in table
        // order, so it serves as the IDE index later on.
        choice.Ides.push_back(static_cast<int>(ide - IdeVersions.begin()));
    }
    // With "--all" the list stays empty, which TargetRequests reads as every installed IDE. A
    // saved IDE of -1 goes in as it is and makes TargetRequests throw.
    if (!options.AllIdes && choice.Ides.empty())
        choice.Ides = {wizard.CompilerCB.ItemIndex};
    choice.Platforms = options.Platforms;
    if (choice.Platforms.empty() && options.AllIdes)
        choice.Platforms = {Platform::X32, Platform::X64};
    else if (choice.Platforms.empty())
        choice.Platforms = {static_cast<Platform>(wizard.PlatformCB.ItemIndex)};
    return choice;
}

namespace {

// Each IDE that "--ide" names must be there to run for: a misspelt number
// would otherwise end as a failed target after the others changed the IDEs.
void CheckNamedIdes(const TWizardPresenter& wizard, const TTargetChoice& choice) {
    // The requests are built just to be checked and are then dropped. For a list of named IDEs
    // TargetRequests does not filter out those that are not installed, so they get as far as the
    // check.
    for (const RecompileRequest& target : wizard.TargetRequests(choice))
        try {
            CheckTargetAvailable(target);
        } catch (const Exception& error) {
            throw Exception("--ide " + std::to_string(target.CompilerVersion) + ": " +
                            error.Message());
        }
}

} // namespace

TExitStatus RunUnattended(TWizardPresenter& wizard, const std::string& language,
                          const TTargetOptions& targets) {
    wizard.ShowUnattended();
    // Must follow ShowUnattended, which selects the saved language: in the other order the saved
    // one would replace the argument.
    wizard.LanguageCB.SelectFolderName(language);
    if (!targets.Given()) {
        wizard.CompileBClick();
        return ExitStatusOf(wizard.LastOutcome());
    }
    const TTargetChoice choice = TargetChoiceOf(targets, wizard);
    if (!targets.CompilerNumbers.empty())
        CheckNamedIdes(wizard, choice);
    wizard.CompileTargets(choice);
    // CompileTargets stores the outcome before it returns from a run, and an error leaves by
    // exception, so there is a value to read here.
    return ExitStatusOf(*wizard.LastTargets());
}

int RunUnattendedProgram(const std::string& argument, TUnattendedHost& host,
                         int unknownLanguageStatus, const TTargetOptions& targets) {
    try {
        const std::string workDir = WorkDir();
        // The facts name no file or value that a stopped run's roll-back puts back.
        const TMachineFacts facts = ReadMachineFacts(workDir);
        // Throws before RecoverStoppedRun is reached, so a misspelt language leaves the journal
        // and the files as they were.
        const std::string language =
            FindLanguage(facts.Languages, DisplayPath(workDir + "Res"), argument);
        // A journal left here means a run was stopped: its changes go first.
        if (const std::optional<std::string> line =
                RecoverStoppedRun(workDir, [&facts] { return JournalScopeOf(facts); }))
            host.AddMessage(*line);
        TRegistrySettingsStore settings;
        TWizardPresenter wizard(host, settings, RunRecompile);
        wizard.FormCreate(facts);
        return RunUnattended(wizard, language, targets);
    } catch (const EUnknownLanguage& error) {
        host.ShowEndingError(error.Message());
        return unknownLanguageStatus;
    } catch (const std::exception& error) {
        host.ShowEndingError(error.what());
        return ExitRunFailed;
    }
}

TJournalScope JournalScopeOf(const TMachineFacts& facts) {
    TJournalScope scope;
    // One index serves both tables, so SysCompilers must follow the order of IdeVersions and be no
    // longer. Platforms are not filtered by what the IDE supports.
    for (std::size_t ide = 0; ide < facts.SysCompilers.size(); ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform)
            AddToJournalScope(scope, IdeVersions[ide].ListText, IdeVersions[ide].CompilerNumber,
                              facts.SysCompilers[ide][platform], static_cast<Platform>(platform),
                              facts.SystemDir, facts.WorkDir);
    return scope;
}

int RunDiscardJournal(TUnattendedHost& host, bool force) {
    try {
        const std::string workDir = WorkDir();
        // Passed as a function, so the machine's settings are read when DiscardJournal calls it
        // and not before.
        const auto scope = [&workDir] { return JournalScopeOf(ReadMachineFacts(workDir)); };
        for (const std::string& line : SplitLines(DiscardJournal(workDir, scope, force)))
            host.AddMessage(line);
        return ExitAllCompiled;
    } catch (const std::exception& error) {
        host.ShowEndingError(error.what());
        return ExitRunFailed;
    }
}

int RunCheckProgram(TUnattendedHost& host) {
    try {
        const TMachineFacts facts = ReadMachineFacts(WorkDir());
        TRegistrySettingsStore settings;
        // With CheckInstalledPackages as the runner, the click below builds the usual request but
        // checks with it instead of compiling.
        TWizardPresenter wizard(host, settings, CheckInstalledPackages);
        wizard.FormCreate(facts);
        wizard.ShowUnattended();
        wizard.CompileBClick();
        return ExitStatusOf(wizard.LastOutcome());
    } catch (const std::exception& error) {
        host.ShowEndingError(error.what());
        return ExitRunFailed;
    }
}
