#include "tests/wizard/settings_sandbox.h"

// The registry sandbox's private store starts empty and goes with it.
TSettingsSandbox::TSettingsSandbox() = default;

TSettingsSandbox::~TSettingsSandbox() = default;
