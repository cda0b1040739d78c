#pragma once

#include <string>

// The three folder boxes a run may send the user back to.
enum class FolderBox { TeeChart, Tabrix, Macrolet };

// What a recompile run needs of the wizard window. The window provides it; a
// hidden window in unattended mode provides it too, so nothing here may
// assume that a user is watching.
class RecompileHost {
  public:
    virtual ~RecompileHost() = default;

    virtual void ClearMessages() = 0;
    virtual void AddMessage(const std::string& line) = 0;
    // Hourglass cursor while on, the default cursor when off.
    virtual void SetBusy(bool on) = 0;
    // Modal boxes titled "Error" and "Information".
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void FocusFolderBox(FolderBox box) = 0;
    virtual bool Visible() const = 0;
};
