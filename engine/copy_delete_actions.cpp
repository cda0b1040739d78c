/*
 * Runs the script's copy and delete steps by turning a step's kind and flags into mask lists for
 * the file set functions. The two flags work in opposite directions: in a copy they add masks to
 * the exclusions, in a deletion they add masks to what goes.
 */
#include "engine/copy_delete_actions.h"

#include "engine/run_log.h"
#include "util/filesets.h"
#include "util/fs.h"

#include <string>

namespace {

constexpr const char* BackupMasks = "*.bak *.~* *.cfg *.dof *.dsk *.ddp";
constexpr const char* HeaderObjectMasks = "*.hpp *.obj";
constexpr const char* AllFiles = "*.*";

// The masks that the flags keep out of a copy; a mask list, so the leading
// space does no harm.
std::string FlaggedMasks(const TFileSetStep& step) {
    std::string masks;
    if (step.Backups)
        masks += std::string(" ") + BackupMasks;
    if (step.HeadersAndObjects)
        masks += std::string(" ") + HeaderObjectMasks;
    return masks;
}

} // namespace

void CopyAction(const TCopyStep& step, const std::string& workDir) {
    const std::string source = workDir + step.From;
    const std::string target = workDir + step.To;
    const std::string exclusions = FlaggedMasks(step);
    WriteLog(workDir, " Copy files from " + DisplayPath(source) + " to " + DisplayPath(target));

    switch (step.Kind) {
    case TFileSetKind::All:
        CopyFileSet(source, target, AllFiles, exclusions);
        break;
    case TFileSetKind::Selected:
        // The exclusions hold for chosen files too: "*.hpp" selected with HeadersAndObjects set
        // copies no header.
        CopyFileSet(source, target, step.Files, exclusions);
        break;
    case TFileSetKind::AllExcept:
        // The step's own list joins the flagged masks: Files "*.dcu" with HeadersAndObjects set
        // excludes " *.hpp *.obj *.dcu".
        CopyFileSet(source, target, AllFiles, exclusions + " " + step.Files);
        break;
    }
}

void DeleteAction(const TDeleteStep& step, const std::string& workDir) {
    const std::string folder = workDir + step.From;

    switch (step.Kind) {
    case TFileSetKind::All:
        DeleteFileSet(folder, AllFiles);
        break;
    case TFileSetKind::Selected:
        DeleteFileSet(folder, step.Files);
        break;
    case TFileSetKind::AllExcept:
        DeleteAllExcept(folder, step.Files);
        break;
    }

    // The flags delete whatever the kind kept.
    if (step.Backups)
        DeleteFileSet(folder, BackupMasks);
    // An AllExcept step that keeps "*.obj" still loses those files here when this flag is set.
    if (step.HeadersAndObjects)
        DeleteFileSet(folder, HeaderObjectMasks);
}
