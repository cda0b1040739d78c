#include "wizard/unattended_run.h"

TExitStatus ExitStatusOf(const TRunOutcome& outcome) {
    switch (outcome.End) {
    case TRunEnd::Completed:
        return ExitAllCompiled;
    case TRunEnd::SomeFailed:
    case TRunEnd::NothingCompiled:
        return ExitSomeNotCompiled;
    case TRunEnd::StoppedAtFolderBox:
    case TRunEnd::Failed:
        break;
    }
    return ExitRunFailed;
}

TExitStatus RunUnattended(TWizardPresenter& wizard, const std::string& language) {
    wizard.ShowUnattended();
    wizard.LanguageCB.SelectText(language);
    wizard.CompileBClick();
    return ExitStatusOf(wizard.LastOutcome());
}
