/*
 * Gives a test a uniquely named folder below the system's temporary directory and deletes it when
 * the object goes. The folder is kept as UTF-8 text and turned into a std::filesystem path for
 * each access. Path(relative) is the one place where Windows-form names are converted; Write,
 * Read, Exists and MakeFolder all go through it.
 */
#include "tests/support/temp_folder.h"

#include "tests/support/binary_file.h"
#include "tests/support/file_attributes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>

namespace fs = std::filesystem;

// A u8string is taken as UTF-8 by definition, while a plain std::string would be read in the
// native narrow encoding.
fs::path Utf8Path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8Text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    // The clock and a random number keep apart the folders of test programs running at once.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto process = std::random_device{}();
    for (;;) {
        fs::path candidate =
            fs::temp_directory_path() / ("vr-test-" + std::to_string(stamp) + "-" +
                                         std::to_string(process) + "-" + std::to_string(++counter));
        // False means that the name is taken, so the loop tries the next counter value; other
        // failures throw out of the constructor.
        if (fs::create_directory(candidate)) {
            Folder = Utf8Text(candidate);
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code walk;
    std::error_code ignored;
    // Read-only files would stop the removal on Windows; a test may have
    // made paths past 260 characters.
    const fs::path folder = ReachablePath(Folder);
    // Errors are collected rather than thrown, because an exception leaving a destructor ends the
    // program. If the walk breaks off early, the removal is still tried.
    for (fs::recursive_directory_iterator entry(folder, walk), end; !walk && entry != end;
         entry.increment(walk))
        fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
}

fs::path TempFolder::Path(const std::string& relative) const {
    std::string generic = relative;
    // On POSIX a backslash is an ordinary character, so "a\b" would name one file instead of b in
    // folder a.
    for (char& c : generic)
        if (c == '\\')
            c = '/';
    return Utf8Path(Folder) / Utf8Path(generic);
}

void TempFolder::Write(const std::string& relative, const std::string& bytes) const {
    WriteBinaryFile(Path(relative), bytes);
}

std::string TempFolder::Read(const std::string& relative) const {
    return ReadBinaryFile(Path(relative));
}

bool TempFolder::Exists(const std::string& relative) const {
    return fs::exists(Path(relative));
}

void TempFolder::MakeFolder(const std::string& relative) const {
    fs::create_directories(Path(relative));
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder))
        names.push_back(Utf8Text(entry.path().filename()));
    std::ranges::sort(names);
    return names;
}
