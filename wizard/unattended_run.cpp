#include "wizard/unattended_run.h"

TExitStatus RunUnattended(TWizardPresenter& wizard, const std::string& language) {
    wizard.ShowUnattended();
    wizard.LanguageCB.SelectText(language);
    wizard.CompileBClick();
    return wizard.NotCompiledReported() ? ExitSomeNotCompiled : ExitAllCompiled;
}
