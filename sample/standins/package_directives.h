#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a package source asks of the stand-in compiler through comment lines
// of the form {standin: ...}; the real compiler reads them as plain comments.
struct CompilerMessage {
    int Line = 0;     // 1-based line of the directive in the package source
    std::string Text; // begins with "Error:", "Fatal:", "Warning:" or "Hint:"
    bool IsError() const;
    bool IsFatal() const;
};

// Whether a build writes its BPL and DCP: only when it succeeds, never, or
// also when it ends with a non-zero exit status.
enum class OutputsWritten { OnSuccess, Never, Always };

struct PackageDirectives {
    std::vector<CompilerMessage> Messages;              // in source order
    std::optional<int> ExitStatus;                      // {standin: exit N}
    OutputsWritten Outputs = OutputsWritten::OnSuccess; // {standin: outputs never|always}
    int OutputsAge = 0;   // {standin: outputs aged N}: seconds their times lag the clock
    int PauseSeconds = 0; // {standin: pause N}: seconds the build waits before it starts
};

// Raises ESourceError for a directive it does not know, one
// without its closing brace, or a second exit directive.
PackageDirectives ReadPackageDirectives(std::string_view source);
