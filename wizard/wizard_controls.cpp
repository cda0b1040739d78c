#include "wizard/wizard_controls.h"

#include "util/text.h"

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
