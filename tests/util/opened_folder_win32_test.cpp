// Wine shows a POSIX link as a plain folder, with no reparse point to tell
// it: the folder's final path does.

#include "util/errors.h"
#include "util/opened_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenedFolderWin32Test, ALinkThatShowsAsAFolderIsRefusedByItsFinalPath) {
    // Made by the build: VR_LINKED_FOLDER links to a folder with a "BPL" in it.
    const std::string folder = std::string(VR_LINKED_FOLDER) + "\\BPL";
    try {
        const TOpenedFolder opened(folder);
        FAIL() << "opened " << folder;
    } catch (const EFileError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("\", not to the folder asked for"), std::string::npos) << text;
    }
}

} // namespace
