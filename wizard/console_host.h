#pragma once

// The unattended program on the standard streams, for scripts and build
// servers: nobody is there to close a box, so everything is text.

#include "wizard/unattended_run.h"

// The pane's lines go to standard output as they come; a box's text follows
// "Error: " on standard error, "Information: " or "Warning: " on standard
// output (a plain box's text alone); the error that ends the program follows
// "recompile: " on standard error.
class TConsoleHost final : public TUnattendedHost {
  public:
    void ClearMessages() override {}
    void AddMessage(const std::string& line) override;
    void SetBusy(bool) override {}
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void FocusFolderBox(FolderBox) override {}
    bool Visible() const override { return false; }
    void ShowMessage(const std::string& text) override;
    void ShowEndingError(const std::string& text) override;
};
