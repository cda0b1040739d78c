// The IDE's BPL folder swapped for a link while a package compiles: the run
// writes, renames and removes only in the folder it opened and checked, or
// refuses; never through the link.

#include "tests/e2e/recompile_run_fixture.h"
#include "tests/support/binary_file.h"
#include "util/text.h"

#include <map>
#include <thread>

namespace {

const char* const BplFolder = "docs/RAD Studio/11.0/Bpl";

// The files of a folder and their bytes, hidden ones included.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBinaryFile(entry.path());
    return files;
}

struct SwapCase {
    const char* Name;
    const char* Paused; // the package whose compile the swap meets
    bool RefusedAtOpen; // the run has not opened the folder yet
};

class RecompileRunSwappedFolderTest : public RecompileRunTest,
                                      public testing::WithParamInterface<SwapCase> {
  protected:
    bool Compiling(const std::string& package) const {
        if (!Sample.Exists("lib\\recompile.log"))
            return false;
        for (const std::string& line : SplitLines(Log()))
            if (line.starts_with(" Compile package: ") &&
                (line.ends_with("/" + package) || line.ends_with("\\" + package)))
                return true;
        return false;
    }
};

// While the paused package compiles, the BPL folder is renamed away and a
// link to a copy of it (its backups too) takes its place. Before the run
// has opened the folder, its delivery is refused; after, Windows refuses the
// rename, and natively the delivery, the commit and any roll-back work in
// the folder as opened. The link's target stays as it was copied.
TEST_P(RecompileRunSwappedFolderTest, NothingIsWrittenOrRemovedThroughTheLink) {
    Sample.MakeFolder(BplFolder);
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\FMXpvxd18.bpl", "the installed runtime package");
    Sample.Write("docs\\RAD Studio\\11.0\\Bpl\\dclFMXpvxd18.bpl", "the installed design package");
    AddToSource(GetParam().Paused, "{standin: pause 4}\r\n");
    const RecompileRequest request = MainPackRequest();
    std::thread run([&] { RunRecompile(request, Host); });
    const bool paused = Eventually([&] { return Compiling(GetParam().Paused); });
    std::error_code renameError;
    if (paused)
        fs::rename(Sample.Path(BplFolder), Sample.Path("checked"), renameError);
    std::map<std::string, std::string> copied;
    bool linked = false;
    if (paused && !renameError) {
        fs::copy(Sample.Path("checked"), Sample.Path("elsewhere"));
        copied = FolderFiles(Sample.Path("elsewhere"));
        linked = MakeLink(Sample.Path("elsewhere"), Sample.Path(BplFolder));
    }
    run.join();
    ASSERT_TRUE(paused) << "the package never compiled";
    if (!renameError && !linked)
        GTEST_SKIP() << "this file system holds no links";

    const std::string opened = renameError ? BplFolder : "checked";
    if (!renameError) {
        EXPECT_EQ(FolderFiles(Sample.Path("elsewhere")), copied);
    }
    EXPECT_EQ(FolderNames(Sample.Path(opened)),
              (std::vector<std::string>{"FMXpvxd18.bpl", "dclFMXpvxd18.bpl"}));
    EXPECT_TRUE(Backups(Sample).empty());
    if (GetParam().RefusedAtOpen) {
        EXPECT_TRUE(std::ranges::any_of(Host.Messages, [](const std::string& message) {
            return message.starts_with("Cannot deliver ") && Contains(message, "\" is a link");
        })) << testing::PrintToString(Host.Messages);
        EXPECT_EQ(Sample.Read("checked\\FMXpvxd18.bpl"), "the installed runtime package");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, RecompileRunSwappedFolderTest,
    testing::Values(SwapCase{"BeforeTheFirstDelivery", "FMXpvxd18.dpk", true},
                    SwapCase{"BetweenTwoDeliveries", "dclFMXpvxd18.dpk", false}),
    [](const testing::TestParamInfo<SwapCase>& info) { return info.param.Name; });

} // namespace
