#pragma once

#include <string>
#include <string_view>
#include <vector>

// The window's controls as data, so that every rule can be run without a screen.

// A drop-down list that accepts no typed text.
struct TListControl {
    std::vector<std::string> Items;
    int ItemIndex = -1; // -1 when nothing is selected

    // The selected item's text; empty when nothing is selected.
    std::string Text() const;
    // The first item whose whole text matches, letter case ignored; -1 when none.
    int IndexOf(std::string_view text) const;
    // Selects that item, or nothing when none matches.
    void SelectText(std::string_view text) { ItemIndex = IndexOf(text); }
    // Selects the first item that names the same folder as the name, as
    // Windows compares names (SameFolderName), or nothing when none does.
    void SelectFolderName(std::string_view name);
};

struct TEditControl {
    std::string Text;
    bool Enabled = true;
};

struct TCheckControl {
    bool Checked = false;
};

struct TButtonControl {
    bool Enabled = true;
};
