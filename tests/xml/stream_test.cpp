/*
 * Checks the memory and file streams through their read, write and seek calls. A read returns how
 * many bytes it gave and moves the position on by that many; at the end of the data it gives 0,
 * which is how the block loop below stops. The file cases cover reading in blocks, share modes and
 * failures to open.
 */
#include "tests/xml/xml_test_support.h"

namespace {

TEST(MemoryStream, ReadsWritesAndSeeks) {
    TtbxMemoryStream stream("abc");
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // The position is 2 after the read, so this overwrites the c and runs past the old end,
    // leaving 5 bytes.
    stream.Write("XYZ", 3);
    EXPECT_EQ(stream.Bytes(), "abXYZ");
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    // A position past the end is allowed: a read there gives nothing, and the next write fills
    // bytes 5 and 6 with zeros.
    stream.SetPosition(7);
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    stream.Write("!", 1);
    EXPECT_EQ(stream.Bytes(), std::string("abXYZ\0\0!", 8));
    EXPECT_THROW(stream.SetPosition(-1), Exception);
}

class FileStreamTest : public TempFolderTest {};

TEST_F(FileStreamTest, WritesThenReadsAFile) {
    const std::string name = PathOf("f.bin");
    {
        TtbxFileStream out(name, TtbxFileMode::Create);
        out.Write("hello world", 11);
        EXPECT_EQ(out.Size(), 11);
    }
    TtbxFileStream in(name, TtbxFileMode::OpenRead);
    EXPECT_EQ(in.Size(), 11);
    in.SetPosition(6);
    char buffer[16] = {};
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(in.Position(), 11);
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
    EXPECT_THROW(in.Write("x", 1), EFileError);
}

// Reads are served from blocks read ahead: small reads, seeks back and forth
// and a large read all give the file's bytes.
TEST_F(FileStreamTest, SmallReadsAndSeeksGiveTheFilesBytes) {
    std::string content(200000, '\0');
    // No power of two is a multiple of 23, so data taken from, say, 4096 bytes too far on would be
    // 2 letters off and show up.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + i % 23);
    const std::string name = PathOf("big.bin");
    WriteBinaryFile(name, content);
    TtbxFileStream in(name, TtbxFileMode::OpenRead);
    std::string read;
    char buffer[4096];
    while (const std::size_t n = in.Read(buffer, sizeof buffer))
        read.append(buffer, n);
    EXPECT_EQ(read, content);
    // From 199990 only 10 bytes remain; substr is cut to the same 10.
    for (const std::int64_t at : {std::int64_t{70000}, std::int64_t{5}, std::int64_t{199990}}) {
        in.SetPosition(at);
        const std::size_t n = in.Read(buffer, 100);
        EXPECT_EQ(std::string(buffer, n), content.substr(static_cast<std::size_t>(at), 100));
        EXPECT_EQ(in.Position(), at + static_cast<std::int64_t>(n));
    }
    in.SetPosition(1);
    std::string large(150000, '\0');
    EXPECT_EQ(in.Read(large.data(), large.size()), large.size());
    EXPECT_EQ(large, content.substr(1, large.size()));
}

TEST_F(FileStreamTest, AFileOpenForReadingDeniesOtherWriters) {
#ifndef _WIN32
    // This returns from the test, so the checks below run on Windows only.
    GTEST_SKIP() << "POSIX files have no share modes";
#endif
    const std::string name = PathOf("held.xml");
    WriteBinaryFile(name, WithDeclaration("<r/>"));
    TtbxXMLDocument document;
    // The document keeps the file open after the load, which is what makes Create fail below while
    // a second reader is let in.
    document.LoadFromFile(name);
    EXPECT_THROW(TtbxFileStream(name, TtbxFileMode::Create), EFileError);
    EXPECT_NO_THROW(TtbxFileStream(name, TtbxFileMode::OpenRead));
}

TEST_F(FileStreamTest, CreateEmptiesAnExistingFile) {
    const std::string name = PathOf("f.bin");
    WriteBinaryFile(name, "long old content");
    { TtbxFileStream out(name, TtbxFileMode::Create); }
    EXPECT_EQ(ReadBinaryFile(name), "");
}

TEST_F(FileStreamTest, OpeningFailuresNameTheFile) {
    for (const std::string& name : {PathOf("missing"), PathOf("no/such/folder")}) {
        try {
            TtbxFileStream in(name, TtbxFileMode::OpenRead);
            FAIL() << "no error";
        } catch (const EFileError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    // Create makes a file, but not the folders leading to it.
    EXPECT_THROW(TtbxFileStream(PathOf("no/such/folder"), TtbxFileMode::Create), EFileError);
}

} // namespace
