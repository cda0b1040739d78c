#pragma once

#include "wizard/compiler_props.h"

// Where the wizard keeps its choices between sessions: the active pair's
// choices and those of every IDE version and platform.
class TSettingsStore {
  public:
    virtual ~TSettingsStore() = default;

    // True when no settings were ever saved. A store that exists but cannot
    // be read is not a first run.
    virtual bool SettingsMissing() const = 0;

    // Reads the active pair's choices into props. Raises the store's error (an
    // Exception) when they cannot be read. A platform number ("x64OS") outside
    // 0 to 2 reads as 0 (x32), so no later use indexes outside the slots.
    virtual void ReadMainKey(Trw_CompilerProps& props) const = 0;

    // Reads the stored choices of one pair into slot, leaving its Compiler and
    // PlatformNumber, which the pair's place decides. False when there are none;
    // the slot is then unchanged. Raises the store's error when they cannot be read.
    virtual bool ReadSlotKey(int ideIndex, int platformIndex, Trw_CompilerProps& slot) const = 0;

    // Writes active, then every slot of a supported pair. False when active
    // cannot be written; a slot that cannot be written is skipped.
    virtual bool WriteSettings(const Trw_CompilerProps& active, const TCompilerSlots& slots) = 0;
};

// The saved settings under HKEY_CURRENT_USER "Software\Vantrel FMX\recompile":
// the active pair's choices in the main key, and the choices of every IDE
// version and platform in the sub-keys "comp" + the IDE's compiler number
// ("comp18" to "comp29" and "comp37"), the same + "x64", and "comp20OSX32" to
// "comp26OSX32". Every key holds the same ten values. A value that is missing
// reads as empty text, false or 0; one that holds another type makes the key
// unreadable (ReadMainKey and ReadSlotKey raise the registry's error). Nothing
// is written when the main key can be neither opened nor created.
class TRegistrySettingsStore final : public TSettingsStore {
  public:
    bool SettingsMissing() const override;
    void ReadMainKey(Trw_CompilerProps& props) const override;
    bool ReadSlotKey(int ideIndex, int platformIndex, Trw_CompilerProps& slot) const override;
    bool WriteSettings(const Trw_CompilerProps& active, const TCompilerSlots& slots) override;
};
