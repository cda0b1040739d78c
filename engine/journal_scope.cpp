/*
 * Builds, for each IDE and platform, the lists of files, registry keys and values a run may
 * change, and holds journal entries against them. AddToJournalScope appends one TIde per call that
 * has a library key. Allows accepts an entry when a single TIde covers it, and IdesTouched picks
 * the TIdes with a lock path that cover at least one entry. What is on no list is refused, so
 * anything new that a run changes must be added to these lists too.
 */
#include "engine/journal_scope.h"

#include "engine/run_locks.h"
#include "engine/run_plan.h"
#include "util/path.h"
#include "util/text.h"

#include <algorithm>

namespace {

bool IsListed(const std::vector<std::string>& list, std::string_view item) {
    const std::string compared = ComparedPath(item);
    return std::ranges::any_of(
        list, [&](const std::string& listed) { return ComparedPath(listed) == compared; });
}

// Keys as the registry spells them: letter case aside, exactly.
bool IsKeyListed(const std::vector<std::string>& keys, std::string_view key) {
    return std::ranges::any_of(
        keys, [key](const std::string& listed) { return SameTextAscii(listed, key); });
}

// The backslashes put around the path let a ".." or "." at either end match like one in the
// middle, while a name such as "a..b" does not match.
bool ClimbsUp(std::string_view path) {
    const std::string compared = "\\" + ComparedPath(path) + "\\";
    return compared.find("\\..\\") != std::string::npos ||
           compared.find("\\.\\") != std::string::npos;
}

// The key and each of its ancestors below the root.
std::vector<std::string> KeyAndAncestors(const std::string& key) {
    // The key itself comes first and its topmost ancestor last; AddToJournalScope picks an
    // ancestor by its index and relies on this order.
    std::vector<std::string> keys;
    for (std::string path = key; !path.empty(); path = FolderPart(path)) {
        while (path.ends_with('\\'))
            path.pop_back();
        if (!path.empty())
            keys.push_back(path);
    }
    return keys;
}

} // namespace

bool TJournalScope::TIde::Allows(const TJournalEntry& entry) const {
    if (entry.Kind == TJournalEntry::TKind::File)
        return !ClimbsUp(entry.Path) && IsListed(Files, entry.Path);
    // The lists hold key paths without their root, so the same path under another root would match
    // if it got past here.
    if (entry.Root != TRootKey::CurrentUser)
        return false;
    if (entry.Kind == TJournalEntry::TKind::Key)
        return IsKeyListed(CreatedKeys, entry.Path);
    // A value's name in these lists is compared by its last part only, whatever folder it gives. A
    // key found here never gets as far as Values.
    if (IsKeyListed(Keys, entry.Path))
        return std::ranges::any_of(Packages, [&entry](const std::string& package) {
            return SameTextAscii(package, NamePart(entry.Name));
        });
    return std::ranges::any_of(Values, [&](const std::pair<std::string, std::string>& value) {
        return SameTextAscii(value.first, entry.Path) && SameTextAscii(value.second, entry.Name);
    });
}

bool TJournalScope::Allows(const TJournalEntry& entry) const {
    return std::ranges::any_of(Ides, [&entry](const TIde& ide) { return ide.Allows(entry); });
}

std::vector<const TJournalScope::TIde*>
TJournalScope::IdesTouched(const std::vector<TJournalEntry>& entries) const {
    // The pointers lead into Ides, so they hold only until another TIde is added to the scope.
    std::vector<const TIde*> touched;
    for (const TIde& ide : Ides)
        if (!ide.LockPath.empty() &&
            std::ranges::any_of(entries,
                                [&ide](const TJournalEntry& entry) { return ide.Allows(entry); }))
            touched.push_back(&ide);
    // IdeLockPath spells each lock path one way.
    const auto lockPath = [](const TIde* ide) -> const std::string& { return ide->LockPath; };
    std::ranges::sort(touched, {}, lockPath);
    // unique drops only neighbours that are equal, hence the sort before it; TIdes that share a
    // lock leave one pointer.
    const auto repeated = std::ranges::unique(touched, {}, lockPath);
    touched.erase(repeated.begin(), repeated.end());
    return touched;
}

namespace {

// Each name in the folder; a folder not known names no file.
void AddFiles(std::vector<std::string>& files, const std::string& folder,
              const std::vector<std::string>& names) {
    if (ComparedPath(folder).empty())
        return;
    for (const std::string& name : names)
        files.push_back(JoinPath(folder, name));
}

} // namespace

void AddToJournalScope(TJournalScope& scope, const std::string& compilerTitle, int compilerVersion,
                       const Trw_SysCompilerProps& ide, Platform platform,
                       const std::string& systemDir, const std::string& workDir,
                       const TIdeSettingsReader& read) {
    if (ide.LibraryKey.empty())
        return;
    TJournalScope::TIde& added = scope.Ides.emplace_back();
    added.CompilerTitle = compilerTitle;
    if (!ide.RootDir.empty())
        added.LockPath = IdeLockPath(ide);
    const TPackageFolders folders =
        ResolvePackageFolders(ide, platform, TLibraryFolders{workDir, {}}, read).Folders;
    const TPackageFileNames names = PackageFileNames(compilerVersion);
    AddFiles(added.Files, folders.BplDir, names.Bpls);
    AddFiles(added.Files, folders.DcpDir, names.Dcps);
    AddFiles(added.Files, systemDir, names.SystemBpls);
    // Without the check, an empty RootDir would give the folder "\Bin64".
    if (!ide.RootDir.empty())
        AddFiles(added.Files, ide.RootDir + "\\Bin64", names.SystemBpls);
    added.Packages = names.Registered;
    const std::vector<std::string> libraryKeys = KeyAndAncestors(ide.LibraryKey);
    // For "K\Library\P" the list is that key, "K\Library" and "K", so index 2 is the IDE's own
    // key. A shorter path returns with the files kept but no keys or values, and so allows no
    // registry entry.
    if (libraryKeys.size() < 3) // "<IDE's key>\Library\<platform>"
        return;
    const std::string& bdsKey = libraryKeys[2];
    std::vector<std::string> keys;
    for (const char* list : {"Known Packages", "Disabled Packages"})
        for (const char* edition : {"", " x64"})
            keys.push_back(bdsKey + "\\" + list + edition);
    // Copied before the library key joins the list: a run may create that key, but in Keys it
    // would make Allows test "Search Path" against the package names and refuse it.
    added.Keys = keys;
    keys.push_back(ide.LibraryKey);
    // Shared ancestors are listed more than once, which does not matter to a search for any match.
    for (const std::string& key : keys)
        for (const std::string& created : KeyAndAncestors(key))
            added.CreatedKeys.push_back(created);
    added.Values.emplace_back(ide.LibraryKey, "Search Path");
}
