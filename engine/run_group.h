#pragma once

#include "xml/tbxXML.h"

#include <functional>

// Runs one action element of the script.
using ActionHandler = std::function<void(const TtbxXMLItem& action)>;

// The handlers that the actions' "name" attribute selects.
struct ActionHandlers {
    ActionHandler Copy;
    ActionHandler Delete;
    ActionHandler Compile;
};

// Runs the group's actions in order: every child counts as an action, whatever
// its element name; its "name" attribute, lower-cased, selects the handler
// ("copy", "delete", "compile"); any other value, or none, is skipped. An
// error from a handler passes out and ends the group.
void RunGroup(const TtbxXMLItem& group, const ActionHandlers& handlers);
