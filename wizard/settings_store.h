#pragma once

// The saved settings under HKEY_CURRENT_USER "Software\Vantrel FMX\recompile":
// the active pair's choices in the main key, and the choices of every IDE
// version and platform in the sub-keys "comp18" to "comp26", "comp18x64" to
// "comp26x64" and "comp20OSX32" to "comp26OSX32". Every key holds the same ten values.

#include "wizard/compiler_props.h"

// True when the main key does not exist, that is, no settings were ever
// saved. A store that exists but cannot be read is not a first run.
bool SettingsMissing();

// Reads the main key into props. False when it cannot be opened. A value that
// is missing or holds another type reads as empty text, false or 0, and an
// x64OS outside 0 to 2 as 0 (x32), so no later use indexes outside the slots.
bool ReadMainKey(Trw_CompilerProps& props);

// Reads the stored choices of one pair's sub-key into slot, leaving its
// Compiler and x64OS, which the sub-key does not decide. False when the
// sub-key cannot be opened; the slot is then unchanged.
bool ReadSlotKey(int ideIndex, int platformIndex, Trw_CompilerProps& slot);

// Writes active into the main key, creating it if needed, then every slot of
// a supported pair into its sub-key; a sub-key that cannot be written is
// skipped. False when the main key can be neither opened nor created (nothing
// is written then) or a write to it fails.
bool WriteSettings(const Trw_CompilerProps& active, const TCompilerSlots& slots);

// Whether the IDE supports the platform: x32 always, x64 and OSX32 by the catalogue.
bool SupportsPlatform(int ideIndex, int platformIndex);
