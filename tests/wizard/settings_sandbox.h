#pragma once

#include "tests/util/registry_sandbox.h"
#include "tests/wizard/presenter_fixture.h"
#include "wizard/settings_store.h"

#include <string>

// Gives a test the wizard's saved settings to itself: the native build's
// store is private to the test, and the Windows build removes the wizard's
// key before and after the test (tests sharing that key take a CTest
// resource lock).
class TSettingsSandbox {
  public:
    TSettingsSandbox();
    ~TSettingsSandbox();
    TSettingsSandbox(const TSettingsSandbox&) = delete;
    TSettingsSandbox& operator=(const TSettingsSandbox&) = delete;

    // Writes a binary (REG_BINARY) value under HKEY_CURRENT_USER.
    void PutBinaryValue(const std::string& key, const std::string& name) {
        Registry.PutBinaryValue(TRootKey::CurrentUser, key, name);
    }

  private:
    TRegistrySandbox Registry;
};

// The window on the registry-backed settings, in a sandbox of its own.
class RegistryPresenterFixture : public WizardPresenterFixture {
  protected:
    RegistryPresenterFixture() { Store = &Registry; }

    TSettingsSandbox Sandbox;
    TRegistrySettingsStore Registry;
};
