#include "engine/library_switches.h"

#include "util/errors.h"
#include "util/fs.h"
#include "util/text.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view CommentMark = "//";
constexpr std::string_view TeeChartPrefix = "{$DEFINE TeeChart";

std::string_view TrimRightBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Whether the symbol line (without "//") should be on; none when the line
// defines no symbol the run switches. Only the line's very beginning counts, so
// an indented line or one with four slashes is never touched.
std::optional<bool> WantedState(std::string_view symbolLine, const RecompileRequest& request) {
    if (symbolLine.starts_with("{$DEFINE INCLUDE_MACROLET}"))
        return request.UseMacrolet;
    if (symbolLine.starts_with("{$DEFINE INCLUDE_CHART}"))
        return request.UseTee;
    if (symbolLine.starts_with(TeeChartPrefix)) {
        // Only the chosen TeeChart line, trailing blanks aside, is on.
        return request.UseTee && TrimRightBlanks(symbolLine) == "{$DEFINE " + request.TeeName + "}";
    }
    if (symbolLine.starts_with("{$DEFINE TABRIX4}"))
        return request.UseTabrix;
    return std::nullopt;
}

std::string SwitchLine(const std::string& line, const RecompileRequest& request) {
    const bool commented = line.starts_with(CommentMark);
    const std::string_view symbolLine =
        commented ? std::string_view(line).substr(CommentMark.size()) : line;
    const std::optional<bool> on = WantedState(symbolLine, request);
    if (!on || *on != commented)
        return line;
    return *on ? std::string(symbolLine) : std::string(CommentMark) + line;
}

constexpr std::size_t VersionTextLength = 20;

} // namespace

void SwitchDefines(const std::string& path, const RecompileRequest& request) {
    if (!FileExists(path))
        return;
    std::vector<std::string> lines = SplitLines(ReadFileBytes(path));
    for (std::string& line : lines)
        line = SwitchLine(line, request);
    ReplaceFileBytes(path, JoinLinesCrLf(lines));
}

std::string ReadLibraryVersion(const std::string& path) {
    std::string content;
    try {
        content = ReadFileBytes(path);
    } catch (const EFileError&) {
        return MissingLibraryVersion; // the version line is informative only
    }
    if (content.empty())
        return MissingLibraryVersion;
    std::string version =
        content.substr(0, std::min(content.find_first_of("\r\n"), VersionTextLength));
    std::erase(version, '\'');
    return version;
}
