#pragma once

// A small file system of its own (a tmpfs that the CTest fixture "full_disks"
// mounts below the folder VR_FULL_DISKS names, in the form this build's
// programs take), which a test fills to the last byte to see what a write on
// a full disk does. Mounting needs root: where the fixture could not mount,
// Mounted() is false and the test skips with Missing() as its message.

#include <string>
#include <vector>

class FullDisk {
  public:
    // The mount of this name, emptied for the test.
    explicit FullDisk(const std::string& name);
    // Empties the mount again.
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return IsMounted; }
    std::string Missing() const;
    // The mount's folder in Windows form, without a trailing delimiter.
    const std::string& Path() const { return Folder; }
    std::string operator/(const std::string& relative) const { return Folder + "\\" + relative; }
    // Takes up the room that is left with a filler file.
    void Fill() const;
    // The names in the folder below the mount, hidden ones included.
    std::vector<std::string> Names(const std::string& relative = "") const;

  private:
    void Empty() const;
    std::string Folder;
    bool IsMounted = false;
};
