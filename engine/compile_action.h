#pragma once

#include "engine/recompile_host.h"
#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

// Builds the package source named by the action's "file" (relative to WorkDir)
// with the IDE's command-line compiler through "run.bat", delivers its BPL
// and DCP files to the IDE's output folders (and the BPL to the system folder
// or the IDE's "Bin64"), registers design-time packages on x32, and reports
// the package as compiled or not in the message pane, followed by its
// registration line or an empty line.
//
// A package counts as compiled only when the captured output holds no error
// line and the batch file ran and ended with exit status 0. Only a compiled
// package is delivered and registered, and only when this compile wrote its
// BPL: it was missing before the compile or has changed since (the DCP
// likewise).
// A missing source or a platform mismatch is logged and ends the action.
// Raises EConvertError for a "compilerver" that is no integer, and the file
// and registry errors that end a run. Skipped: the source is missing or the
// platform rules the package out, so no compiler ran.
enum class TCompileResult { Skipped, Compiled, NotCompiled };
TCompileResult CompileAction(const TtbxXMLItem& action, const RecompileRequest& request,
                             RecompileHost& host);
