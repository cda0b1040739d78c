#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A program started for a test that runs beside it until the object ends it
// (and waits for it to be gone). The path and arguments are in the form this
// build's programs take.
class BackgroundProgram {
  public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& arguments);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    std::uint32_t Id() const { return ProcessId; }

  private:
    std::uint32_t ProcessId = 0;
    void* Handle = nullptr; // the process handle on Windows
};
