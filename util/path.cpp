/*
 * Splits, joins and normalises Windows-form paths as plain text, without asking the file system.
 * The splitting functions share NameStart and differ in whether a forward slash counts as a
 * delimiter.
 */
#include "util/path.h"

#include "util/text.h"

#include <algorithm>

namespace {

constexpr std::string_view AnyDelimiter = "\\/:";

// Where the name begins: after the last of the delimiters, or 0.
std::size_t NameStart(std::string_view path, std::string_view delimiters) {
    return path.find_last_of(delimiters) + 1; // npos + 1 is 0
}

} // namespace

std::string NamePart(const std::string& path) {
    return path.substr(NameStart(path, "\\:"));
}

std::string ChangeExtension(const std::string& path, const std::string& extension) {
    const std::size_t nameStart = NameStart(path, "\\:");
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: "C:\a.b\c" has its dot at 4 and its name at 7, so
    // the extension is appended.
    const bool hasExtension = dot != std::string::npos && dot >= nameStart;
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::string FolderPart(std::string_view path) {
    return std::string(path.substr(0, NameStart(path, AnyDelimiter)));
}

std::string NamePartAtAnyDelimiter(std::string_view path) {
    return std::string(path.substr(NameStart(path, AnyDelimiter)));
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!folder.empty() && AnyDelimiter.find(folder.back()) == std::string_view::npos)
        path += '\\';
    return path.append(name);
}

std::string ComparedPath(std::string_view path) {
    std::string text = LowerCaseAscii(path);
    std::ranges::replace(text, '/', '\\');
    // Roots lose their delimiter too: "C:/" becomes "c:", and a lone "\" becomes empty.
    while (text.ends_with('\\'))
        text.pop_back();
    return text;
}
