#pragma once

#include "engine/recompile_request.h"
#include "xml/tbxXML.h"

// Replaces the macros %LANG%, %VER%, %IVER%, %PVER% and %TEE% (letter case
// counting) in the attribute text of the element and of all its descendants
// with the request's values, escaped for an attribute value so that GetAttr
// reads back exactly the value. A macro name inside a value is not expanded
// again, so the expansion always ends.
void ExpandMacros(TtbxXMLItem& element, const RecompileRequest& request);
