/*
 * Scans a package source line by line for directives in braces and collects them in one
 * PackageDirectives. Each directive's trimmed body goes to ReadDirective, which picks a handler by
 * its first word. Anything malformed leaves through Reject as an ESourceError with the line
 * number, so a caller gets either a full result or none.
 */
#include "sample/standins/package_directives.h"

#include "sample/standins/tool_error.h"

#include <array>
#include <charconv>

namespace {

constexpr std::string_view DirectiveStart = "{standin:";
constexpr std::array<std::string_view, 4> MessageWords{"Error:", "Fatal:", "Warning:", "Hint:"};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void Reject(int line, std::string_view why) {
    throw ESourceError(line, std::string(why));
}

// The whole text must be consumed, so "12s" is rejected, as are an empty text and a value beyond
// int. A minus sign is accepted.
int ParseNumber(std::string_view number, int line, std::string_view what) {
    int value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        Reject(line, std::string(what) + " '" + std::string(number) + "' is not a number");
    return value;
}

void ReadOutputsDirective(std::string_view what, int line, PackageDirectives& directives) {
    if (what == "never")
        directives.Outputs = OutputsWritten::Never;
    else if (what == "always")
        directives.Outputs = OutputsWritten::Always;
    else if (what.starts_with("aged "))
        directives.OutputsAge = ParseNumber(Trim(what.substr(5)), line, "outputs age");
    else
        Reject(line, "unknown outputs directive '" + std::string(what) + "'");
}

// The keywords include their trailing blank and the body arrives trimmed, so a bare "exit" matches
// nothing and is reported as unknown. Only exit refuses a repeat; a later pause or outputs
// directive overwrites the earlier value.
void ReadDirective(std::string_view body, int line, PackageDirectives& directives) {
    for (std::string_view word : MessageWords) {
        if (body.starts_with(word)) {
            directives.Messages.push_back({line, std::string(body)});
            return;
        }
    }
    if (body.starts_with("exit ")) {
        if (directives.ExitStatus)
            Reject(line, "a second exit directive");
        directives.ExitStatus = ParseNumber(Trim(body.substr(5)), line, "exit status");
        return;
    }
    if (body.starts_with("outputs ")) {
        ReadOutputsDirective(Trim(body.substr(8)), line, directives);
        return;
    }
    if (body.starts_with("pause ")) {
        directives.PauseSeconds = ParseNumber(Trim(body.substr(6)), line, "pause");
        return;
    }
    Reject(line, "unknown stand-in directive '" + std::string(body) + "'");
}

} // namespace

bool CompilerMessage::IsError() const {
    return Text.starts_with("Error:") || IsFatal();
}

bool CompilerMessage::IsFatal() const {
    return Text.starts_with("Fatal:");
}

PackageDirectives ReadPackageDirectives(std::string_view source) {
    PackageDirectives directives;
    int line = 1;
    // The bound is inclusive so that an empty source, or the empty rest after a final line break,
    // still passes through once; end + 1 then exceeds the size and ends the loop.
    for (std::size_t start = 0; start <= source.size(); ++line) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view text = source.substr(start, end - start);
        // Searching on from at + 1 finds further directives on the same line, in order.
        for (std::size_t at = text.find(DirectiveStart); at != std::string_view::npos;
             at = text.find(DirectiveStart, at + 1)) {
            std::size_t close = text.find('}', at);
            if (close == std::string_view::npos)
                Reject(line, "stand-in directive without its closing brace");
            std::size_t bodyStart = at + DirectiveStart.size();
            ReadDirective(Trim(text.substr(bodyStart, close - bodyStart)), line, directives);
        }
        start = end + 1;
    }
    return directives;
}
