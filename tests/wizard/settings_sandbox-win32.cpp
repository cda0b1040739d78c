/*
 * Removes the wizard's registry tree around a test; the delete's result is ignored, so a missing
 * key does no harm.
 */
#include "tests/wizard/settings_sandbox.h"

#include <windows.h>

namespace {

void RemoveWizardKey() {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Vantrel FMX\\recompile");
}

} // namespace

TSettingsSandbox::TSettingsSandbox() {
    RemoveWizardKey();
}

TSettingsSandbox::~TSettingsSandbox() {
    RemoveWizardKey();
}
