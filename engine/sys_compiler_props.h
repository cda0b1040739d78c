#pragma once

#include <string>

// One IDE version on one platform: where it keeps its known packages and its
// root, BPL and DCP folders. Filled by the IDE catalogue, copied into a run's request.
struct Trw_SysCompilerProps {
    std::string KnownPackagesKey;
    std::string RootDir;
    std::string BplDir;
    std::string DcpDir;
};
