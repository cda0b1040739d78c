#include "wizard/settings_store.h"

#include "util/errors.h"
#include "util/registry.h"
#include "wizard/ide_versions.h"

#include <string>

namespace {

const std::string MainKey = "Software\\Vantrel FMX\\recompile";

std::string SlotKey(int ideIndex, int platformIndex) {
    return MainKey + "\\comp" + std::to_string(IdeVersions[ideIndex].CompilerNumber) +
           Platforms[platformIndex].SettingsKeySuffix;
}

std::int32_t ReadNumber(const TRegistry& reg, const std::string& name) {
    return static_cast<std::int32_t>(reg.ReadDword(name));
}

// The values a sub-key gives back; "Compiler" and "x64OS" come from its place.
// A missing value reads as empty or 0; one of another type raises the
// registry's error, which names it: a guess in its place could run for
// another IDE than the one the user chose.
void ReadChoices(const TRegistry& reg, Trw_CompilerProps& props) {
    props.TeeVer = reg.ReadString("TeeVer");
    props.TeePath = reg.ReadString("TeePath");
    props.tbUSE = ReadNumber(reg, "tbUSE") != 0;
    props.tbPath = reg.ReadString("tbPath");
    props.mlUSE = ReadNumber(reg, "mlUSE") != 0;
    props.mlPath = reg.ReadString("mlPath");
    props.PVVer = reg.ReadString("PVVer");
    props.Language = reg.ReadString("Language");
}

void WriteProps(TRegistry& reg, const Trw_CompilerProps& props, std::int32_t platformNumber) {
    reg.WriteString("TeeVer", props.TeeVer);
    reg.WriteString("TeePath", props.TeePath);
    reg.WriteString("Compiler", props.Compiler);
    reg.WriteString("PVVer", props.PVVer);
    reg.WriteString("Language", props.Language);
    reg.WriteDword("tbUSE", props.tbUSE ? 1 : 0);
    reg.WriteDword("mlUSE", props.mlUSE ? 1 : 0);
    reg.WriteString("tbPath", props.tbPath);
    reg.WriteString("mlPath", props.mlPath);
    reg.WriteDword("x64OS", static_cast<std::uint32_t>(platformNumber));
}

// A store that cannot be read counts as a key that cannot be opened.
bool OpenKey(TRegistry& reg, const std::string& path, bool canCreate) {
    try {
        return reg.OpenKey(path, canCreate);
    } catch (const ERegistryError&) {
        return false;
    }
}

} // namespace

bool TRegistrySettingsStore::SettingsMissing() const {
    TRegistry reg(TRootKey::CurrentUser);
    try {
        return !reg.OpenKey(MainKey, false);
    } catch (const ERegistryError&) {
        return false;
    }
}

void TRegistrySettingsStore::ReadMainKey(Trw_CompilerProps& props) const {
    TRegistry reg(TRootKey::CurrentUser);
    if (!reg.OpenKey(MainKey, false))
        throw ERegistryError(std::string("Cannot open the registry key ") +
                             RootKeyName(TRootKey::CurrentUser) + "\\" + MainKey);
    ReadChoices(reg, props);
    props.Compiler = reg.ReadString("Compiler");
    props.PlatformNumber = ReadNumber(reg, "x64OS");
    if (props.PlatformNumber < 0 || props.PlatformNumber >= PlatformCount)
        props.PlatformNumber = PlatformIndex(Platform::X32);
}

bool TRegistrySettingsStore::ReadSlotKey(int ideIndex, int platformIndex,
                                         Trw_CompilerProps& slot) const {
    TRegistry reg(TRootKey::CurrentUser);
    if (!OpenKey(reg, SlotKey(ideIndex, platformIndex), false))
        return false;
    ReadChoices(reg, slot);
    return true;
}

bool TRegistrySettingsStore::WriteSettings(const Trw_CompilerProps& active,
                                           const TCompilerSlots& slots) {
    TRegistryBatch batch(TRootKey::CurrentUser); // the whole record in one write of the store
    TRegistry reg(TRootKey::CurrentUser);
    try {
        if (!reg.OpenKey(MainKey, true))
            return false;
        WriteProps(reg, active, active.PlatformNumber);
    } catch (const ERegistryError&) {
        return false;
    }
    for (int ide = 0; ide < IdeCount; ++ide)
        for (int platform = 0; platform < PlatformCount; ++platform) {
            if (!SupportsPlatform(ide, platform))
                continue;
            try {
                if (reg.OpenKey(SlotKey(ide, platform), true))
                    WriteProps(reg, slots[ide][platform], platform);
            } catch (const ERegistryError&) {
                // A sub-key that cannot be written is skipped; the others still count.
            }
        }
    try {
        batch.Commit();
    } catch (const ERegistryError&) {
        return false;
    }
    return true;
}
