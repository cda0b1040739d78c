/*
 * Copies and deletes the plain files of one folder, chosen by lists of masks. SplitMasks cuts a
 * list into masks, ListFiles collects the names for one mask, and MatchesAny tells the names to be
 * spared. The names are collected before the first of them is copied or deleted, so the changes
 * cannot disturb the listing. Copies go through CopyFileWhole, which holds the whole source in
 * memory before it touches the target.
 */
#include "util/filesets.h"

#include "util/fs.h"
#include "util/path.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsBlank(char c) {
    // Without the cast the bytes of non-ASCII UTF-8 letters would be negative where char is
    // signed, and count as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Trimmed first because a leading space would give an empty mask. Doubled spaces inside still do:
// "*.a  *.b" gives "*.a", "" and "*.b".
std::vector<std::string> SplitMasks(std::string_view masks) {
    while (!masks.empty() && IsBlank(masks.front()))
        masks.remove_prefix(1);
    while (!masks.empty() && IsBlank(masks.back()))
        masks.remove_suffix(1);
    std::vector<std::string> list;
    SplitString(masks, list, ' ');
    return list;
}

bool MatchesAny(std::string_view name, const std::vector<std::string>& masks) {
    return std::ranges::any_of(masks,
                               [name](const std::string& mask) { return MatchesMask(name, mask); });
}

// The names of the plain files of the folder that match the mask.
std::vector<std::string> ListFiles(const std::string& folder, std::string_view mask) {
    std::vector<std::string> names;
    for (FolderEntry& entry : ListFolder(folder, mask))
        if (!entry.IsFolder)
            names.push_back(std::move(entry.Name));
    return names;
}

} // namespace

void SplitString(std::string_view text, std::vector<std::string>& list, char separator) {
    list.clear();
    while (!text.empty()) {
        const size_t end = std::min(text.find(separator), text.size());
        list.emplace_back(text.substr(0, end));
        // The last piece has no separator to skip, and removing more than is left is undefined.
        // With ';', "a;b;" gives "a" and "b"; "a;;b" gives "a", "" and "b".
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

void CopyFileWhole(const std::string& source, const std::string& target) {
    ReplaceFileBytes(target, ReadFileBytes(source));
}

void CopyOneFile(const std::string& source, const std::string& target) {
    const std::string targetFolder = FolderPart(target);
    // A bare file name has no folder part and goes to the current folder, so there is nothing to
    // look for.
    if (targetFolder.empty() || IsDirectory(targetFolder))
        CopyFileWhole(source, target);
}

void CopyFileSet(const std::string& sourceFolder, const std::string& targetFolder,
                 std::string_view includeMasks, std::string_view excludeMasks) {
    const std::vector<std::string> excludes = SplitMasks(excludeMasks);
    // Names are appended to this directly below, so it must be empty or end in a delimiter.
    const std::string target = JoinPath(targetFolder, "");
    // Looked at once: the files go to one folder.
    if (!target.empty() && !IsDirectory(target))
        return;
    // Kept until the function returns, also when a copy throws, so that the copies share one open
    // folder.
    const TFolderKeptOpen targetFolderOpen(target);
    // A name that matches two include masks is copied twice, the second time over the first.
    for (const std::string& mask : SplitMasks(includeMasks))
        for (const std::string& name : ListFiles(sourceFolder, mask))
            if (!MatchesAny(name, excludes))
                CopyFileWhole(JoinPath(sourceFolder, name), target + name);
}

void DeleteFileSet(const std::string& folder, std::string_view masks) {
    // The folder is listed anew for each mask, so files an earlier mask deleted no longer appear.
    for (const std::string& mask : SplitMasks(masks))
        for (const std::string& name : ListFiles(folder, mask))
            RemoveFile(JoinPath(folder, name));
}

void DeleteAllExcept(const std::string& folder, std::string_view keepMasks) {
    // An empty list spares nothing: MatchesAny is false for each name, and every listed file is
    // tried.
    const std::vector<std::string> keep = SplitMasks(keepMasks);
    for (const std::string& name : ListFiles(folder, "*.*"))
        if (!MatchesAny(name, keep))
            RemoveFile(JoinPath(folder, name));
}
