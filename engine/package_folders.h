#pragma once

// Where a run delivers its packages: the IDE's default BPL and DCP folders,
// or the folders the IDE's own settings name ("Package DPL Output" and
// "Package DCP Output" of its library key), whose macros are expanded as the
// IDE expands them.

#include "engine/recompile_request.h"
#include "util/fs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// How an IDE lays out its package folders below the shared documents folder.
enum class TPackageFolderLayout {
    RadStudio, // "RAD Studio\<n>\BPL" and "\DCP", the folders the library has always used
    Studio,    // "Embarcadero\Studio\<n>\Bpl" and "\Dcp", as the IDEs from 10.4 on lay them out
};

struct TPackageFolders {
    std::string BplDir;
    std::string DcpDir;
};

// The IDE's shared folder, the value of $(BDSCOMMONDIR) by default:
// commonDocsDir + "\RAD Studio\<n>" for BDS 11.0 and 12.0,
// commonDocsDir + "\Embarcadero\Studio\<n>" from 14.0 on.
std::string IdeSharedFolder(const std::string& commonDocsDir, const std::string& bdsNumber);

// The IDE's BPL and DCP folders of the platform when its settings name none;
// x64 and OSX32 have theirs below the x32 ones ("\Win64", "\OSX32").
TPackageFolders DefaultPackageFolders(const std::string& commonDocsDir,
                                      const std::string& bdsNumber, TPackageFolderLayout layout,
                                      Platform platform);

// A value of the IDE's settings under HKEY_CURRENT_USER.
struct TSettingValue {
    bool Present = false;
    bool IsText = false; // a plain or expandable string
    std::string Text;
};

// Where the IDE's settings are read from: the values under HKEY_CURRENT_USER,
// the process environment (nothing for a variable that is not set) and the
// files of the machine.
struct TIdeSettingsReader {
    std::function<TSettingValue(const std::string& key, const std::string& name)> UserValue;
    std::function<std::optional<std::string>(const std::string& name)> Environment;
    std::function<bool(const std::string& path)> FileExists = ::FileExists;
};

// The registry of the build, the process environment and the file system.
TIdeSettingsReader SystemIdeSettings();

// A folder setting with its macros expanded, or why it could not be.
struct TExpansion {
    std::optional<std::string> Text;
    std::string Failure; // when there is no text, e.g. "$(NAME) has no value"
};

// Expands the macros in a folder setting of the IDE on the platform, letter
// case of their names ignored: $(BDSCOMMONDIR) is the user's variable of that
// name when set, else the IDE's SharedDir; $(Platform) is "Win32" or "Win64";
// $(BDS) is RootDir; any other $(NAME) is the user's variable NAME under
// EnvironmentKey, else the process environment's. A variable set to an empty
// text counts as not set. Values that come in are not expanded again.
TExpansion ExpandIdeMacros(const std::string& value, const Trw_SysCompilerProps& ide,
                           Platform platform, const TIdeSettingsReader& read);

// The run's BPL and DCP folders, with the lines that tell the run log where
// each came from (and which setting was passed over, and why).
struct TResolvedPackageFolders {
    TPackageFolders Folders;
    std::vector<std::string> LogLines;
};

// The library's own folders, which a run writes into itself: the
// installation folder and the folders the compiler and the copy steps write
// into ("LibD<n>"). A package folder there would have its packages replaced
// by the compiler before the run records them, so none may be one of them.
struct TLibraryFolders {
    std::string Installation;
    std::vector<std::string> Build;
};

// Takes each of "Package DPL Output" and "Package DCP Output" under the IDE's
// LibraryKey when it is set to a text that expands to a full path that is no
// file and none of the library's own folders (the same path, letter case and
// a closing backslash not counted, or the same folder); otherwise the default
// folder of the entry. Changes nothing.
TResolvedPackageFolders ResolvePackageFolders(const Trw_SysCompilerProps& ide, Platform platform,
                                              const TLibraryFolders& library,
                                              const TIdeSettingsReader& read = SystemIdeSettings());

// The platform whose packages have the same names as the platform's: x64 for
// x32, x32 for the others.
Platform SiblingPlatform(Platform platform);

// The BPL and DCP folders of the IDE (the entry of the platform) on its
// sibling platform, as ResolvePackageFolders takes them from the settings
// under that platform's library key. The sibling's default folder is told
// from the entry's own, since x64's and OSX32's lie below x32's; one that
// cannot be told that way (an entry that does not lie so) is empty.
TPackageFolders SiblingPackageFolders(const Trw_SysCompilerProps& ide, Platform platform,
                                      const TLibraryFolders& library,
                                      const TIdeSettingsReader& read = SystemIdeSettings());

// The same path, letter case and closing delimiters not counted, or, when
// both exist, the same folder (links followed).
bool SameFolder(const std::string& one, const std::string& other);
