#pragma once

#include "engine/recompile_request.h"
#include "engine/run_group.h"

// The handlers of a run's groups: CopyAction and DeleteAction on the
// request's folders, and the given compile action. The handlers refer to the
// request, which must outlive them.
ActionHandlers RunActionHandlers(const RecompileRequest& request, ActionHandler compile);
