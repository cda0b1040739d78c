#pragma once

// The unattended program on the standard streams, for scripts and build
// servers: nobody is there to close a box, so everything is text.

#include "wizard/unattended_run.h"

#include "util/console_streams.h"

#include <string>
#include <vector>

// The pane's lines go to standard output as they come; a box's text follows
// "Error: " on standard error, "Information: " or "Warning: " on standard
// output (a plain box's text alone); the error that ends the program follows
// "recompile: " on standard error.
class TConsoleHost : public TUnattendedHost {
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
    // An error that ended the run ends the program too.
    void ShowRunError(const std::string& text) override { ShowEndingError(text); }

  protected:
    // Writes one line; the standard streams' by default.
    virtual void Write(TStandardStream stream, const std::string& line);
};

// The same lines kept, in their order, for the one box that ends a program
// started without a console: nothing waits for a click while it works.
class TEndingLinesHost : public TConsoleHost {
  public:
    const std::vector<std::string>& Lines() const { return Kept; }

  protected:
    void Write(TStandardStream stream, const std::string& line) override;

  private:
    std::vector<std::string> Kept;
};

// The text of the box that ends a program started without a console: the
// lines, the last EndingBoxLines of them when there are more, after a line
// that says how many were left out.
std::string EndingBoxText(const std::vector<std::string>& lines);
inline constexpr std::size_t EndingBoxLines = 40;
