// A window program's standard streams when a script redirected them: UTF-8
// bytes line by line, and a stream without a handle written to the other.

#include "tests/support/temp_folder.h"
#include "util/console_streams.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

namespace {

// Points the standard streams at files of a temporary folder, or at nothing,
// for one test, and puts the old handles back.
class ConsoleTest : public ::testing::Test {
  protected:
    TempFolder Folder;

    ~ConsoleTest() override {
        for (const auto& [id, handle] : Old) {
            if (::GetStdHandle(id) != handle)
                ::CloseHandle(::GetStdHandle(id));
            ::SetStdHandle(id, handle);
        }
    }

    void Redirect(DWORD id, const char* file) {
        ::SetStdHandle(id, file ? ::CreateFileA((Folder / file).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr)
                                : nullptr);
    }

  private:
    const std::pair<DWORD, HANDLE> Old[2] = {{STD_OUTPUT_HANDLE, ::GetStdHandle(STD_OUTPUT_HANDLE)},
                                             {STD_ERROR_HANDLE, ::GetStdHandle(STD_ERROR_HANDLE)}};
};

TEST_F(ConsoleTest, RedirectedStreamsGetUtf8LinesAsTheyAreWritten) {
    Redirect(STD_OUTPUT_HANDLE, "out.txt");
    Redirect(STD_ERROR_HANDLE, "err.txt");
    EXPECT_TRUE(ConnectStandardStreams());
    WriteStandardLine(TStandardStream::Output, "Gr\xC3\xBC\xC3\x9F"
                                               "e");
    EXPECT_EQ(Folder.Read("out.txt"), "Gr\xC3\xBC\xC3\x9F"
                                      "e\r\n");
    WriteStandardLine(TStandardStream::Error, "recompile: \xE2\x82\xAC");
    WriteStandardLine(TStandardStream::Output, "Done");
    EXPECT_EQ(Folder.Read("out.txt"), "Gr\xC3\xBC\xC3\x9F"
                                      "e\r\nDone\r\n");
    EXPECT_EQ(Folder.Read("err.txt"), "recompile: \xE2\x82\xAC\r\n");
}

TEST_F(ConsoleTest, AStreamWithoutAHandleWritesToTheOther) {
    Redirect(STD_OUTPUT_HANDLE, nullptr);
    Redirect(STD_ERROR_HANDLE, "err.txt");
    EXPECT_TRUE(ConnectStandardStreams());
    WriteStandardLine(TStandardStream::Output, "Done");
    WriteStandardLine(TStandardStream::Error, "recompile: failed");
    EXPECT_EQ(Folder.Read("err.txt"), "Done\r\nrecompile: failed\r\n");
}

} // namespace
