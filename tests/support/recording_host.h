#pragma once

#include "engine/run_events.h"

#include <optional>
#include <string>
#include <vector>

// A window stand-in that keeps what it was shown: each kind on its own, and
// the boxes in the order they came ("Error: ...", "Information: ...",
// "Warning: ...").
// THost is the window's interface the code under test talks to.
template <class THost> class TRecordingHostOf : public THost {
  public:
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    std::vector<std::string> Informations;
    std::vector<std::string> Warnings;
    std::vector<std::string> RunErrors;
    std::vector<std::string> Boxes;
    std::optional<FolderBox> FocusedBox;
    std::vector<bool> BusyChanges;

    void ClearMessages() override { Messages.clear(); }
    void AddMessage(const std::string& line) override { Messages.push_back(line); }
    void SetBusy(bool on) override { BusyChanges.push_back(on); }
    void ShowError(const std::string& text) override {
        Errors.push_back(text);
        Boxes.push_back("Error: " + text);
    }
    void ShowInformation(const std::string& text) override {
        Informations.push_back(text);
        Boxes.push_back("Information: " + text);
    }
    void ShowWarning(const std::string& text) override {
        Warnings.push_back(text);
        Boxes.push_back("Warning: " + text);
    }
    void ShowRunError(const std::string& text) override {
        RunErrors.push_back(text);
        Boxes.push_back("Run error: " + text);
    }
    void FocusFolderBox(FolderBox box) override { FocusedBox = box; }
};

// A run's events as the pane's lines, kept in their order.
class RecordingEvents : public TRunReport {
  public:
    std::vector<std::string> Messages;
    void Line(const std::string& line) override { Messages.push_back(line); }
};
