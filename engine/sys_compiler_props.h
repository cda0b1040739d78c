#pragma once

#include <string>

// One IDE version on one platform: where it keeps its known packages and its
// root, BPL and DCP folders. Filled by the IDE catalogue, copied into a run's request.
struct Trw_SysCompilerProps {
    std::string KnownPackagesKey;
    std::string RootDir;
    std::string BplDir;
    std::string DcpDir;
    // The IDE's key under HKEY_LOCAL_MACHINE that holds "RootDir".
    std::string IdeKey;
    // The IDE's library settings of this platform under HKEY_CURRENT_USER,
    // whose value "Search Path" is the Delphi library path.
    std::string LibraryKey;
};
