// The native runner's own way: Windows-form program paths.

#include "tests/util/exec_fixture.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using testing::Contains;

// The file on disk is Bin/dcc32 but the command asks for BIN\DCC32.exe, so the run succeeds only
// if letter case and the .exe ending are bridged.
TEST_F(ExecTest, WindowsFormProgramRunsWithOrWithoutExe) {
    CreateFolder(Temp / "Bin");
    std::filesystem::copy_file(VR_EXEC_CHILD, Native("Bin\\dcc32"));
    EXPECT_TRUE(
        ExecAndWait(Line({"\"", Temp / "BIN\\DCC32.exe", "\" print found"}), Output).Succeeded());
    EXPECT_THAT(OutputLines(Output), Contains("found"));
}

} // namespace
