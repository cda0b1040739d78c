/*
 * Splits a command line by eating a string_view from the front: each helper removes what it has
 * read, so the caller's view stands at the next unread character. The program name comes first,
 * under simpler quote rules, then arguments until the text runs out. A quote left open runs to the
 * end of the text.
 */
#include "util/cmdline.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
}

std::string TakeProgram(std::string_view& text) {
    std::string program;
    bool quoted = false;
    while (!text.empty() && (quoted || !IsBlank(text.front()))) {
        if (text.front() == '"')
            quoted = !quoted;
        else
            program += text.front();
        text.remove_prefix(1);
    }
    return program;
}

std::string TakeArgument(std::string_view& text) {
    std::string argument;
    bool quoted = false;
    while (!text.empty() && (quoted || !IsBlank(text.front()))) {
        size_t backslashes = 0;
        while (backslashes < text.size() && text[backslashes] == '\\')
            ++backslashes;
        // Three backslashes and a quote give one backslash and a literal quote. Two give one
        // backslash, and the quote stays in the text for the next round to judge.
        if (backslashes > 0 && backslashes < text.size() && text[backslashes] == '"') {
            argument.append(backslashes / 2, '\\');
            text.remove_prefix(backslashes - backslashes % 2);
            if (backslashes % 2 == 1) {
                argument += '"';
                text.remove_prefix(2);
            }
        } else if (backslashes > 0) {
            argument.append(backslashes, '\\');
            text.remove_prefix(backslashes);
        } else if (text.front() == '"') {
            // The doubled quote leaves the quoted state on, so blanks after it still belong to the
            // argument.
            if (quoted && text.size() > 1 && text[1] == '"') {
                argument += '"';
                text.remove_prefix(2);
            } else {
                quoted = !quoted;
                text.remove_prefix(1);
            }
        } else {
            argument += text.front();
            text.remove_prefix(1);
        }
    }
    return argument;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> parts;
    SkipBlanks(commandLine);
    if (commandLine.empty())
        return parts;
    parts.push_back(TakeProgram(commandLine));
    for (SkipBlanks(commandLine); !commandLine.empty(); SkipBlanks(commandLine))
        parts.push_back(TakeArgument(commandLine));
    return parts;
}
