#pragma once

#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The pane's last line, instead of "Done", when packages were chosen but the
// compiler ran for none of them (every package source was missing).
inline constexpr const char* NoPackageCompiledLine =
    "No package compiled: none of the chosen packages' sources was found (see recompile.log)";

// The lock file in the installation folder that a run holds (TryLockFile).
inline constexpr const char* RunLockFileName = "recompile.lock";

// A whole recompile: the checks before it (CheckBatchSettings, CheckBeforeRun),
// include switches, run log header, folder-box checks, the resource compiler
// runs, the chosen package groups and, when installing and every package
// compiled, the IDE's library path. Raises the error that ends a run after its
// clean-up. A second run while one is under way is refused with an error,
// since runs share their working files and the current folder: within the
// program at once, and after the checks, from another program that holds
// the installation's lock file ("Another recompile is running in <folder>
// (process <number>)").
void RunRecompile(const RecompileRequest& request, RecompileHost& host);

// The built-in action script: per package group ("pvxe", "pvxc", "pvxp",
// "pvxptee", "pvx") the copy and compile actions of a rebuild, with the macros
// %LANG%, %VER%, %IVER% and %PVER% still in their attribute texts.
extern const std::string_view ActionScript;

// Replaces the document's content with the script text, read from memory.
// Raises TtbxInvalidXMLException for a text the reader rejects.
void LoadScript(TtbxXMLDocument& document, std::string_view text);

// The script's groups of the chosen packages, in the order a run builds them.
std::vector<std::string> ChosenGroups(const RecompileRequest& request);

// Runs one action element of the script.
using ActionHandler = std::function<void(const TtbxXMLItem& action)>;

// The handlers that the actions' "name" attribute selects.
struct ActionHandlers {
    ActionHandler Copy;
    ActionHandler Delete;
    ActionHandler Compile;
};

// The handlers of a run's groups: CopyAction and DeleteAction on the
// request's folders, and the given compile action. The handlers refer to the
// request, which must outlive them.
ActionHandlers RunActionHandlers(const RecompileRequest& request, ActionHandler compile);

// Runs the group's actions in order: every child counts as an action, whatever
// its element name; its "name" attribute, lower-cased, selects the handler
// ("copy", "delete", "compile"); any other value, or none, is skipped. An
// error from a handler passes out and ends the group.
void RunGroup(const TtbxXMLItem& group, const ActionHandlers& handlers);
