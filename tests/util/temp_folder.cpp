/*
 * Makes a folder under the system's temporary directory when the object is built and removes it
 * with its contents when it dies.
 */
#include "tests/util/temp_folder.h"

#include "util/fs.h"

#include <atomic>
#include <chrono>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        fs::path candidate = fs::temp_directory_path() /
                             ("vr-util-" + std::to_string(stamp) + "-" + std::to_string(++counter));
        // False means that the folder already exists, perhaps from another process with the same
        // stamp, so the next number is tried. Other failures throw and end the loop.
        if (fs::create_directory(candidate)) {
            Folder = candidate.string();
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Read-only files would stop the removal on Windows.
    for (const auto& entry : fs::recursive_directory_iterator(Folder, ignored))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(Folder, ignored);
}

void SetReadOnly(const std::string& path, bool readOnly) {
    // Changes the three write bits and leaves the others as they were.
    fs::permissions(NativePath(path),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
}
