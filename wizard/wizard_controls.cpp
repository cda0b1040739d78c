/*
 * Keeps a list's selection as an index into its items, where an index out of range reads as
 * nothing selected and searches take the first match.
 */
#include "wizard/wizard_controls.h"

#include "util/folder_names.h"
#include "util/text.h"

#include <algorithm>

std::string TListControl::Text() const {
    if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Items.size()))
        return {};
    return Items[static_cast<std::size_t>(ItemIndex)];
}

int TListControl::IndexOf(std::string_view text) const {
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (SameTextAscii(Items[i], text))
            return static_cast<int>(i);
    return -1;
}

void TListControl::SelectFolderName(std::string_view name) {
    const auto item = std::ranges::find_if(
        Items, [&](const std::string& folder) { return SameFolderName(folder, name); });
    // Without a match the earlier selection is cleared, not kept.
    ItemIndex = item == Items.end() ? -1 : static_cast<int>(item - Items.begin());
}
