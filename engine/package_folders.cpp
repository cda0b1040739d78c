/*
 * Works out the folders that a platform's packages go to. Resolution starts from the default
 * folders in the IDE's properties, reads the user's setting for each through a TIdeSettingsReader,
 * expands its macros and checks the result. A setting that fails any step leaves the default in
 * place and adds a log line with the reason. The folders of the sibling platform come from the
 * same resolution, run on a copy of the properties rewritten for that platform.
 */
#include "engine/package_folders.h"

#include "util/environment.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/registry.h"
#include "util/text.h"

#include <string_view>

namespace {

// The two shared-folder names of the IDE's history: BDS 11.0 and 12.0 kept
// theirs under "RAD Studio", every later one under "Embarcadero\Studio".
bool UsesRadStudioFolder(const std::string& bdsNumber) {
    return bdsNumber == "11.0" || bdsNumber == "12.0";
}

// Ties a setting to the member it fills, so that one loop in ResolvePackageFolders serves both
// folders.
struct FolderSetting {
    const char* ValueName;
    const char* Kind;
    std::string TPackageFolders::*Folder;
};

const FolderSetting FolderSettings[] = {
    {"Package DPL Output", "BPL", &TPackageFolders::BplDir},
    {"Package DCP Output", "DCP", &TPackageFolders::DcpDir},
};

// An empty variable counts as unset, as does one that is not a string, so the caller goes on to
// its next source.
std::optional<std::string> UserVariable(const std::string& name, const Trw_SysCompilerProps& ide,
                                        const TIdeSettingsReader& read) {
    const TSettingValue value = read.UserValue(ide.EnvironmentKey, name);
    if (value.IsText && !value.Text.empty())
        return value.Text;
    return std::nullopt;
}

// The order of the tests is the precedence. A user variable can replace BDSCOMMONDIR but not
// Platform or BDS, which are answered before the user's variables are read. Any other name is
// sought among those first, then in the environment.
std::optional<std::string> MacroValue(const std::string& name, const Trw_SysCompilerProps& ide,
                                      Platform platform, const TIdeSettingsReader& read) {
    if (SameTextAscii(name, "BDSCOMMONDIR"))
        return UserVariable("BDSCOMMONDIR", ide, read).value_or(ide.SharedDir);
    if (SameTextAscii(name, "Platform"))
        return std::string(RowOf(platform).LibraryKey);
    if (SameTextAscii(name, "BDS"))
        return ide.RootDir;
    if (std::optional<std::string> own = UserVariable(name, ide, read))
        return own;
    std::optional<std::string> inherited = read.Environment(name);
    // An empty inherited variable has no value either, so the expansion fails instead of yielding
    // a path with a part missing.
    if (inherited && inherited->empty())
        return std::nullopt;
    return inherited;
}

bool IsDelimiter(char c) {
    return c == '\\' || c == '/';
}

// A drive's root or a path from it, a network share, or (native build) a POSIX path.
bool IsFullPath(std::string_view path) {
    if (!path.empty() && IsDelimiter(path[0]))
        return true;
    // The delimiter after the colon is required: "C:\Bpl" passes, but "C:Bpl" does not, as Windows
    // takes it from the drive's current folder.
    return path.size() >= 3 && LowerAscii(path[0]) >= 'a' && LowerAscii(path[0]) <= 'z' &&
           path[1] == ':' && IsDelimiter(path[2]);
}

// The cast keeps bytes from 0x80 up from turning negative where char is signed, which would make
// them pass for control characters. The colon is allowed because a drive path holds one.
bool HoldsForbiddenCharacter(std::string_view path) {
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>\"|?*").find(c) != std::string_view::npos)
            return true;
    return false;
}

std::string_view WithoutClosingDelimiters(std::string_view folder) {
    // Stops at one character, so that a lone "\" stays a root; "C:\Bpl\\" becomes "C:\Bpl".
    while (folder.size() > 1 && IsDelimiter(folder.back()))
        folder.remove_suffix(1);
    return folder;
}

} // namespace

// The texts are compared first, without regard to ASCII letter case or closing delimiters, which
// also works for folders that do not exist. Only when they differ are the identities read, to find
// two paths that lead to one folder.
bool SameFolder(const std::string& one, const std::string& other) {
    if (SameTextAscii(WithoutClosingDelimiters(DisplayPath(one)),
                      WithoutClosingDelimiters(DisplayPath(other))))
        return true;
    const std::optional<FolderIdentity> identity = ReadFolderIdentity(one);
    // The first test matters: two empty optionals compare equal, so two folders without a readable
    // identity would otherwise count as the same.
    return identity && identity == ReadFolderIdentity(other);
}

namespace {

// What the folder is of the library's own; empty when it is none of them.
std::string OwnFolderRole(const std::string& folder, const TLibraryFolders& library) {
    if (!library.Installation.empty() && SameFolder(folder, library.Installation))
        return "the library's installation folder";
    for (const std::string& build : library.Build)
        if (SameFolder(folder, build))
            return "the library's own build folder";
    return {};
}

// Why the expanded setting names no folder a run can deliver into; empty when it does.
std::string UnusableFolder(const std::string& folder, const TLibraryFolders& library,
                           const TIdeSettingsReader& read) {
    const std::string shown = "its folder " + DisplayPath(folder);
    // The tests of the text come before the lookups, so a relative path is turned down before
    // anything could resolve it against the current folder.
    if (!IsFullPath(folder))
        return shown + " is not a full path";
    if (HoldsForbiddenCharacter(folder))
        return shown + " holds a character that folder names cannot hold";
    if (read.FileExists(folder))
        return shown + " is a file";
    if (std::string role = OwnFolderRole(folder, library); !role.empty())
        return shown + " is " + role;
    return {};
}

// The folder the setting names, or why it is passed over.
TExpansion SettingFolder(const TSettingValue& value, const Trw_SysCompilerProps& ide,
                         Platform platform, const TLibraryFolders& library,
                         const TIdeSettingsReader& read) {
    // In the result, Text is set only on success; otherwise Failure holds the reason that ends up
    // in the "Passed over" log line.
    if (!value.IsText)
        return {std::nullopt, "it is not a string value"};
    TExpansion expansion = ExpandIdeMacros(value.Text, ide, platform, read);
    if (!expansion.Text)
        return expansion;
    if (std::string why = UnusableFolder(*expansion.Text, library, read); !why.empty())
        return {std::nullopt, why};
    return expansion;
}

} // namespace

// For example, "12.0" gives "\RAD Studio\12.0" and "14.0" gives "\Embarcadero\Studio\14.0" after
// the documents folder.
std::string IdeSharedFolder(const std::string& commonDocsDir, const std::string& bdsNumber) {
    return commonDocsDir +
           (UsesRadStudioFolder(bdsNumber) ? "\\RAD Studio\\" : "\\Embarcadero\\Studio\\") +
           bdsNumber;
}

TPackageFolders DefaultPackageFolders(const std::string& commonDocsDir,
                                      const std::string& bdsNumber, TPackageFolderLayout layout,
                                      Platform platform) {
    // Appended as it stands, so a subfolder that is not empty must bring its own leading
    // delimiter.
    const std::string subFolder = RowOf(platform).OutputSubFolder;
    if (layout == TPackageFolderLayout::RadStudio) {
        const std::string base = commonDocsDir + "\\RAD Studio\\" + bdsNumber;
        return {base + "\\BPL" + subFolder, base + "\\DCP" + subFolder};
    }
    const std::string base = commonDocsDir + "\\Embarcadero\\Studio\\" + bdsNumber;
    return {base + "\\Bpl" + subFolder, base + "\\Dcp" + subFolder};
}

TIdeSettingsReader SystemIdeSettings() {
    return {
        .UserValue =
            [](const std::string& key, const std::string& name) {
                TRegistry registry(TRootKey::CurrentUser);
                TSettingValue value;
                if (!registry.OpenKey(key, false))
                    return value;
                // The type is asked first, so that only string values are read as text. A value of
                // another type still counts as present, and the resolution can then report it
                // instead of taking it for unset.
                const TRegistryDataType type = registry.GetDataType(name);
                value.Present = type != TRegistryDataType::Missing;
                value.IsText =
                    type == TRegistryDataType::String || type == TRegistryDataType::ExpandString;
                if (value.IsText)
                    value.Text = registry.ReadString(name);
                return value;
            },
        .Environment = EnvironmentVariable,
    };
}

// Replaces each $(name) in one pass from the left. An inserted value is not scanned again, so a
// macro inside it stays as text and the loop ends.
TExpansion ExpandIdeMacros(const std::string& value, const Trw_SysCompilerProps& ide,
                           Platform platform, const TIdeSettingsReader& read) {
    std::string expanded;
    std::size_t done = 0;
    for (std::size_t start; (start = value.find("$(", done)) != std::string::npos;) {
        const std::size_t end = value.find(')', start);
        if (end == std::string::npos)
            return {std::nullopt, "a \"$(\" is not closed"};
        // In "$(BDS)\Bpl" start is 0 and end is 5, so 3 characters from position 2 give "BDS", and
        // the scan goes on at 6.
        const std::string name = value.substr(start + 2, end - start - 2);
        const std::optional<std::string> macro = MacroValue(name, ide, platform, read);
        if (!macro)
            return {std::nullopt, "$(" + name + ") has no value"};
        expanded += value.substr(done, start - done) + *macro;
        done = end + 1;
    }
    return {expanded + value.substr(done), {}};
}

TResolvedPackageFolders ResolvePackageFolders(const Trw_SysCompilerProps& ide, Platform platform,
                                              const TLibraryFolders& library,
                                              const TIdeSettingsReader& read) {
    TResolvedPackageFolders resolved{{ide.BplDir, ide.DcpDir}, {}};
    const std::string keyName =
        std::string(RootKeyName(TRootKey::CurrentUser)) + "\\" + ide.LibraryKey;
    for (const FolderSetting& setting : FolderSettings) {
        std::string& folder = resolved.Folders.*setting.Folder;
        const TSettingValue value = read.UserValue(ide.LibraryKey, setting.ValueName);
        std::string source = "the default";
        // A missing value or an empty string means the default and is no failure. A present value
        // that is not a string goes on to SettingFolder, which refuses it with a reason.
        if (value.Present && !(value.IsText && value.Text.empty())) {
            const TExpansion named = SettingFolder(value, ide, platform, library, read);
            if (named.Text) {
                folder = *named.Text;
                source = std::string("the IDE's \"") + setting.ValueName + "\"";
            } else {
                resolved.LogLines.push_back(std::string("Passed over the IDE's \"") +
                                            setting.ValueName + "\" = \"" + value.Text + "\" of " +
                                            keyName + ": " + named.Failure +
                                            "; the default folder is used");
            }
        }
        resolved.LogLines.push_back(std::string(setting.Kind) + " folder: " + DisplayPath(folder) +
                                    " (" + source + ")");
    }
    return resolved;
}

// Any platform but X32 gives X32, so the pairing runs both ways only between X32 and X64.
Platform SiblingPlatform(Platform platform) {
    return platform == Platform::X32 ? Platform::X64 : Platform::X32;
}

TPackageFolders SiblingPackageFolders(const Trw_SysCompilerProps& ide, Platform platform,
                                      const TLibraryFolders& library,
                                      const TIdeSettingsReader& read) {
    const Platform sibling = SiblingPlatform(platform);
    // A copy, so the caller's properties keep their own platform's key and folders.
    Trw_SysCompilerProps other = ide;
    other.LibraryKey = FolderPart(ide.LibraryKey) + RowOf(sibling).LibraryKey;
    const std::string own = RowOf(platform).OutputSubFolder;
    // Swaps the platform's subfolder at the end of each default folder for the sibling's. If the
    // own one is empty and the sibling's is "\Win64", "C:\Bpl" becomes "C:\Bpl\Win64". A folder
    // without the expected ending becomes empty, and stays so unless the sibling's setting names a
    // usable one.
    for (std::string* folder : {&other.BplDir, &other.DcpDir})
        *folder = folder->ends_with(own) ? folder->substr(0, folder->size() - own.size()) +
                                               RowOf(sibling).OutputSubFolder
                                         : std::string();
    // Only the folders are handed back; the log lines of this second resolution are dropped.
    return ResolvePackageFolders(other, sibling, library, read).Folders;
}
