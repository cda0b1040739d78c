/*
 * Picks a handler for each action of a group by pointing into the caller's ActionHandlers, so the
 * handlers run in place, uncopied.
 */
#include "engine/run_group.h"

#include "util/text.h"

namespace {

const ActionHandler* HandlerFor(const TtbxXMLItem& action, const ActionHandlers& handlers) {
    const std::string name = LowerCaseAscii(action.GetAttr("name"));
    if (name == "copy")
        return &handlers.Copy;
    if (name == "delete")
        return &handlers.Delete;
    if (name == "compile")
        return &handlers.Compile;
    return nullptr;
}

} // namespace

void RunGroup(const TtbxXMLItem& group, const ActionHandlers& handlers) {
    const int count = group.Count(); // taken once, before any handler runs
    for (int index = 0; index < count; ++index) {
        const TtbxXMLItem& action = *group.Items(index);
        // Null skips the action, but a selected handler must be set: calling an empty
        // std::function throws std::bad_function_call.
        if (const ActionHandler* handler = HandlerFor(action, handlers))
            (*handler)(action);
    }
}
