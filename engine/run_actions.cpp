/*
 * Binds the copy and delete actions to one request and pairs them with the caller's compile action
 * for RunGroup.
 */
#include "engine/run_actions.h"

#include "engine/copy_delete_actions.h"

#include <utility>

ActionHandlers RunActionHandlers(const RecompileRequest& request, ActionHandler compile) {
    return {
        .Copy = [&request](const TtbxXMLItem& action) { CopyAction(action, request); },
        .Delete = [&request](const TtbxXMLItem& action) { DeleteAction(action, request); },
        .Compile = std::move(compile),
    };
}
