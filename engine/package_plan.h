#pragma once

#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

#include <string>
#include <vector>

// Which package groups a run builds and where their runtime packages go
// outside the library: read by the run itself and by the checks before it.

// The script's groups of the chosen packages, in the order a run builds them.
std::vector<std::string> ChosenGroups(const RecompileRequest& request);

// Whether a compile action with this "x3264" value builds on the platform:
// "x32" not on x64, "x64" only on x64, anything else everywhere.
bool BuiltOnPlatform(const std::string& x3264, int platformIndex);

// Where a runtime package's BPL is copied outside the IDE's output folders:
// the system folder, or on x64 the IDE's "Bin64".
std::string SystemFolderTarget(const std::string& bplName, const RecompileRequest& request);

// The files in the system folder (x64: "Bin64") that the chosen groups'
// runtime packages would replace, as the expanded action script names them.
std::vector<std::string> SystemFolderTargets(TtbxXMLItem& expandedRoot,
                                             const RecompileRequest& request);
