#include "tests/support/full_disk.h"

#include "tests/support/temp_folder.h"
#include "util/fs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The fixture writes this file into a mount once it is mounted.
constexpr const char* MountedMark = "mounted.mark";

} // namespace

FullDisk::FullDisk(const std::string& name) {
    const char* disks = std::getenv("VR_FULL_DISKS");
    Folder = std::string(disks ? disks : "") + "\\" + name;
    IsMounted = disks && *disks && fs::exists(fs::path(NativePath(Folder)) / MountedMark);
    if (IsMounted)
        Empty();
}

FullDisk::~FullDisk() {
    if (IsMounted)
        Empty();
}

std::string FullDisk::Missing() const {
    return "no small file system mounted at " + Folder +
           " (the fixture full_disks mounts a tmpfs there, which needs root)";
}

void FullDisk::Fill() const {
    std::ofstream filler(fs::path(NativePath(Folder)) / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    // A tmpfs of the fixture's size is full long before this many blocks.
    for (int count = 0; count < 65536 && filler.write(block.data(), block.size()).flush(); ++count)
        ;
    // What no whole block fits into any more, single bytes may.
    filler.clear();
    for (int count = 0; count < 4096 && filler.put('f').flush(); ++count)
        ;
}

std::vector<std::string> FullDisk::Names(const std::string& relative) const {
    return FolderNames(NativePath(*this / relative));
}

void FullDisk::Empty() const {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(NativePath(Folder), ignored))
        if (entry.path().filename() != MountedMark)
            fs::remove_all(entry.path(), ignored);
}
