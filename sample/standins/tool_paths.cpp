/*
 * Converts between UTF-8 text and file system paths, and finds files by lower-cased name.
 * CaselessFinder's Find asks ListingOf for the folder's listing and looks the name up there.
 * ListingOf reads a folder on the first request and answers later ones from listings_, so files
 * created in between are not seen.
 */
#include "sample/standins/tool_paths.h"

#include <algorithm>
#include <system_error>

std::filesystem::path ToolPath(std::string_view text) {
    std::string path;
    for (char c : text) {
        if (c == '"')
            continue;
#ifndef _WIN32
        if (c == '\\')
            c = '/';
#endif
        path += c;
    }
    return Utf8Path(path);
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path Utf8Path(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return lower;
}

std::optional<std::filesystem::path> CaselessFinder::Find(const std::filesystem::path& folder,
                                                          const std::string& name) {
    const Listing& listing = ListingOf(folder);
    auto found = listing.find(AsciiLower(name));
    if (found == listing.end())
        return std::nullopt;
    return found->second;
}

const CaselessFinder::Listing& CaselessFinder::ListingOf(const std::filesystem::path& folder) {
    // The empty entry goes in before the folder is read, so a folder that could not be listed is
    // remembered as empty and not tried again.
    auto [entry, added] = listings_.try_emplace(folder);
    if (!added)
        return entry->second;
    std::error_code error;
    // A folder that cannot be listed simply holds nothing to find.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // Of two names that differ only in case, emplace keeps the one met first.
        if (it->is_regular_file(typeError))
            entry->second.emplace(AsciiLower(PathText(it->path().filename())), it->path());
    }
    return entry->second;
}
