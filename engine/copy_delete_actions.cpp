#include "engine/copy_delete_actions.h"

#include "engine/run_log.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/text.h"

#include <string>

namespace {

constexpr const char* BackupMasks = "*.bak *.~* *.cfg *.dof *.dsk *.ddp";
constexpr const char* HeaderObjectMasks = "*.hpp *.obj";
constexpr const char* AllFiles = "*.*";

bool FlagSet(const TtbxXMLItem& action, const std::string& flag) {
    return SameTextAscii(action.GetAttr(flag), "yes");
}

// The masks that the flags keep out of a copy; a mask list, so the leading
// space does no harm.
std::string FlaggedMasks(const TtbxXMLItem& action) {
    std::string masks;
    if (FlagSet(action, "delbackup"))
        masks += std::string(" ") + BackupMasks;
    if (FlagSet(action, "delhppobj"))
        masks += std::string(" ") + HeaderObjectMasks;
    return masks;
}

} // namespace

void CopyAction(const TtbxXMLItem& action, const RecompileRequest& request) {
    const std::string source = request.WorkDir + action.GetAttr("from");
    const std::string target = request.WorkDir + action.GetAttr("to");
    const std::string exclusions = FlaggedMasks(action);
    WriteLog(request.WorkDir,
             " Copy files from " + DisplayPath(source) + " to " + DisplayPath(target));

    const std::string kind = LowerCaseAscii(action.GetAttr("kind"));
    const std::string files = action.GetAttr("files");
    if (kind == "all")
        CopyFileSet(source, target, AllFiles, exclusions);
    else if (kind == "selected")
        CopyFileSet(source, target, files, exclusions);
    else if (kind == "allexcept")
        CopyFileSet(source, target, AllFiles, exclusions + " " + files);
}

void DeleteAction(const TtbxXMLItem& action, const RecompileRequest& request) {
    const std::string folder = request.WorkDir + action.GetAttr("from");

    const std::string kind = LowerCaseAscii(action.GetAttr("kind"));
    if (kind == "all")
        DeleteFileSet(folder, AllFiles);
    else if (kind == "selected")
        DeleteFileSet(folder, action.GetAttr("files"));
    else if (kind == "allexcept")
        DeleteAllExcept(folder, action.GetAttr("files"));

    // The flags delete whatever the kind kept.
    if (FlagSet(action, "delbackup"))
        DeleteFileSet(folder, BackupMasks);
    if (FlagSet(action, "delhppobj"))
        DeleteFileSet(folder, HeaderObjectMasks);
}
