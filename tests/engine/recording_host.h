/*
 * Implements RecompileHost by storing what each call passes in public fields, for a test to read
 * after the run.
 */
#pragma once

#include "engine/recompile_request.h"

#include <optional>
#include <string>
#include <vector>

// A window stand-in that keeps what a run showed it.
class RecordingHost : public RecompileHost {
  public:
    std::vector<std::string> Messages;
    std::vector<std::string> Errors;
    std::vector<std::string> Informations;
    // Empty until a box is focused, then the latest one; earlier ones are not kept.
    std::optional<FolderBox> FocusedBox;
    std::vector<bool> BusyChanges;

    // Drops only the messages, so errors and informations outlast a clear.
    void ClearMessages() override { Messages.clear(); }
    void AddMessage(const std::string& line) override { Messages.push_back(line); }
    void SetBusy(bool on) override { BusyChanges.push_back(on); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowInformation(const std::string& text) override { Informations.push_back(text); }
    void FocusFolderBox(FolderBox box) override { FocusedBox = box; }
};
