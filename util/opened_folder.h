#pragma once

// Work inside one folder through the folder opened once: opened level by
// level from its root with no link at any level, and held while the work goes
// on, so that a folder swapped for a link after it was checked is never
// followed. Paths have the Windows form, as in fs.h; names are bare names in
// the folder.
//
// Natively each level is looked up ignoring letter case (SameFolderName) from
// the level opened before it, and every operation works on the open folder's
// descriptor: a folder renamed away and replaced by a link meanwhile still
// gets the writes, never the link's target. A level or a name that matches
// two entries differing only in letter case is refused, so that a link
// "bpl" beside a folder "BPL" cannot pass for it. On Windows each level is
// held open without sharing deletion, so that none can be renamed or
// replaced while held, and the final path of the deepest level must be the
// path asked for; the operations then use the path.

#include "util/errors.h"
#include "util/fs.h"
#include "util/fs_checks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TOpenedFolder {
  public:
    // Raises EFileError naming the level and what to do when a level is a
    // symbolic link, a junction or a mount point, is missing or no folder,
    // or (natively) matches names that differ only in letter case.
    explicit TOpenedFolder(const std::string& folder);
    ~TOpenedFolder();
    TOpenedFolder(const TOpenedFolder&) = delete;
    TOpenedFolder& operator=(const TOpenedFolder&) = delete;

    // The folder as asked for, ending in its delimiter.
    const std::string& Path() const { return Folder; }
    // Path() with the name.
    std::string PathOf(std::string_view name) const { return Folder + std::string(name); }

    // The name's own state (ReadNameState): a link's, never its target's.
    FileState StateOf(const std::string& name) const;
    // What the name is itself (LookAtName).
    TNameInfo Look(const std::string& name) const;
    // The bytes of a regular file of at most `largest` bytes, raising as
    // ReadRegularFileBytes does.
    std::string ReadBytes(const std::string& name, std::uint64_t largest = UINT64_MAX) const;
    // Renames a name of the folder to another, as RenameFile does.
    void Rename(const std::string& from, const std::string& to, TRenameMode mode) const;
    // Removes a file or link (RemoveFile); false when it is missing, a
    // folder, read-only, or cannot be removed.
    bool Remove(const std::string& name) const;
    // The entries whose names match the mask, as ListFolder gives them.
    std::vector<FolderEntry> List(std::string_view mask) const;
    // RemoveLeftBackups for this folder; paths as Path() names them.
    TLeftBackups RemoveLeftBackups(const std::function<bool(const std::string& path)>& kept) const;

    // A file's new bytes written whole beside it in the folder, not yet in
    // its place (as TStagedFile in fs.h).
    class TStaged {
      public:
        // Raises EFileError naming the file and the reason.
        TStaged(const TOpenedFolder& folder, const std::string& name, std::string_view bytes);
        ~TStaged();
        TStaged(const TStaged&) = delete;
        TStaged& operator=(const TStaged&) = delete;

        // Renames the new file to the name, replacing what is there now.
        void PutInPlace();
        FileState State() const;

        // The per-system new file.
        struct TFile;

      private:
        const TOpenedFolder& Folder;
        std::string Name;
        std::unique_ptr<TFile> File;
    };

    // The per-system handles of the levels.
    struct TLevels;

  private:
    std::string Folder;
    std::unique_ptr<TLevels> Levels;
};

// The two systems' refusal of a level of a folder being opened, naming the
// level and the reason; LinkLevel is the reason for a link.
EFileError LevelRefusal(const std::string& folder, const std::string& level,
                        const std::string& reason);
extern const char* const LinkLevel;
