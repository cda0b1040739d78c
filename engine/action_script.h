#pragma once

#include "xml/tbxXML.h"

#include <string_view>

// The built-in action script: per package group ("pvxe", "pvxc", "pvxp",
// "pvxptee", "pvx") the copy and compile actions of a rebuild, with the macros
// %LANG%, %VER%, %IVER% and %PVER% still in their attribute texts.
extern const std::string_view ActionScript;

// Replaces the document's content with the script text, read from memory.
// Raises TtbxInvalidXMLException for a text the reader rejects.
void LoadScript(TtbxXMLDocument& document, std::string_view text);
