// POSIX links: a link placed where a temporary file would go redirects no write.

#include "tests/support/temp_folder.h"
#include "util/fs.h"
#include "util/temporary_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ReplaceFilePosixTest, ALinkAtTheTemporaryNameIsPassedByAndItsTargetUntouched) {
    TempFolder temp;
    temp.Write("victim.txt", "someone else's");
    temp.Write("pvx.inc", "old");
    const auto process = static_cast<std::uint32_t>(getpid());
    // Both names hold links, so the replacement must get past two taken names.
    for (unsigned attempt : {0u, 1u})
        fs::create_symlink(temp.Path("victim.txt"), temp.Path(TemporaryFileName(process, attempt)));

    ReplaceFileBytes(temp / "pvx.inc", "new");

    EXPECT_EQ(temp.Read("pvx.inc"), "new");
    // A planted link written through and then renamed into place would leave pvx.inc a link and
    // "new" in the victim.
    EXPECT_FALSE(fs::is_symlink(temp.Path("pvx.inc")));
    EXPECT_EQ(temp.Read("victim.txt"), "someone else's");
    // The links survive because their names carry the number of a running process.
    for (unsigned attempt : {0u, 1u})
        EXPECT_TRUE(fs::is_symlink(temp.Path(TemporaryFileName(process, attempt))));
}

} // namespace
