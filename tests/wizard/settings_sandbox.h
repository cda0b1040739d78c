#pragma once

// Gives a test saved settings of its own: the native build points the
// registry file store at a fresh folder, the Windows build removes the
// wizard's key before and after the test (tests sharing that key take a
// CTest resource lock).
class TSettingsSandbox {
  public:
    TSettingsSandbox();
    ~TSettingsSandbox();
    TSettingsSandbox(const TSettingsSandbox&) = delete;
    TSettingsSandbox& operator=(const TSettingsSandbox&) = delete;
};
