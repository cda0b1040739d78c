// The native build's registry file store: its text, its parser, where it lives,
// and that a file on disk is always complete.

#include "tests/support/binary_file.h"
#include "tests/support/temp_folder.h"
#include "util/errors.h"
#include "util/reg_file.h"
#include "util/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it) for one test and restores it.
class TEnvironmentVariable {
  public:
    // Keeps a copy of the old value, since setting the variable may overwrite the text getenv
    // pointed to. Of the name only the pointer is kept, so the name must outlive this object. A
    // null value removes the variable.
    TEnvironmentVariable(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // No Old means that the variable was not set, which differs from one set to an empty text.
    // Objects for the same variable may nest, since locals are undone in reverse order.
    ~TEnvironmentVariable() { Old ? ::setenv(Name, Old->c_str(), 1) : ::unsetenv(Name); }

  private:
    const char* Name;
    std::optional<std::string> Old;
};

class RegistryFileTest : public ::testing::Test {
  protected:
    // The order of the members matters: the folder must exist before its path goes into the
    // environment, and the variable is restored before the folder object is destroyed.
    TempFolder Folder;
    TEnvironmentVariable StoreFolder{"VR_REGISTRY_DIR", Folder.Path().c_str()};
    const std::string UserFile = Folder.Path() + "/HKEY_CURRENT_USER.reg";
};

const std::string Header = "Windows Registry Editor Version 5.00\r\n\r\n";

// The store and its lock file: no temporary file is left over.
const std::vector<std::string> UserStoreNames{"HKEY_CURRENT_USER.reg",
                                              "HKEY_CURRENT_USER.reg.lock"};

// A backslash or a quote in a name or text gets a backslash before it, the value with the empty
// name is written as @, and a dword takes eight hex digits: 42 = 2 * 16 + 10 gives 0000002a.
TEST_F(RegistryFileTest, WritesTheExportFormatWithEscapedTexts) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\Embarcadero\\BDS\\20.0\\Known Packages", true));
    registry.WriteString("C:\\Lib\\pvx \"new\".bpl", "Vantrel FMX");
    registry.WriteDword("tbUSE", 42);
    registry.WriteString("", "default");
    EXPECT_EQ(ReadBinaryFile(UserFile),
              Header + "[HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\20.0\\Known Packages]\r\n"
                       "\"C:\\\\Lib\\\\pvx \\\"new\\\".bpl\"=\"Vantrel FMX\"\r\n"
                       "\"tbUSE\"=dword:0000002a\r\n"
                       "@=\"default\"\r\n"
                       "\r\n");
    EXPECT_EQ(FolderNames(Folder.Path()), UserStoreNames);
}

TEST_F(RegistryFileTest, ReadsAHandWrittenFileAndListsInFileOrder) {
    // A UTF-8 mark, line ends of LF and of CR alone, a comment line and blanks around '=' must all
    // be read. RootDir ends in two backslashes before its closing quote: they are one backslash of
    // data, and the quote is not escaped.
    WriteBinaryFile(
        Folder.Path() + "/HKEY_LOCAL_MACHINE.reg",
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "; the IDE\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\20.0]\n"
        "\"RootDir\" = \"C:\\\\Program Files (x86)\\\\Embarcadero\\\\Studio\\\\20.0\\\\\"\n"
        "\"Zeta\"=\"last\"\r"
        "\"Alpha\"=\"first\"\n");
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey("software\\embarcadero\\bds\\20.0", false));
    const auto values = registry.ReadStringValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].Data, "C:\\Program Files (x86)\\Embarcadero\\Studio\\20.0\\");
    EXPECT_EQ(values[1].Name, "Zeta");
    EXPECT_EQ(values[2].Name, "Alpha");
}

TEST_F(RegistryFileTest, ReadsAFileExportedByRegedit) {
    // regedit writes UTF-16LE with a byte-order mark; expandable strings as hex(2).
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\X]\r\n"
                             "\"Path\"=hex(2):25,00,41,00,25,00,5c,00,\\\r\n"
                             "  e4,00,00,00\r\n"
                             "\"Blob\"=hex:01,02\r\n"
                             "\"Lines\"=hex(7):41,00,00,00,00,00\r\n";
    std::string utf16 = "\xFF\xFE";
    // The text is all ASCII, so the UTF-16LE form of a character is its byte and a zero byte.
    for (char c : text)
        utf16 += std::string{c, '\0'};
    WriteBinaryFile(UserFile, utf16);
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", false));
    // The hex bytes, spread over two lines, are the UTF-16LE text %A%\ä and its closing zero. It
    // comes back as UTF-8, where ä is C3 A4, without the zero and with %A% not expanded.
    EXPECT_EQ(registry.ReadString("Path"), "%A%\\\xC3\xA4");
    // The key also holds binary and multi-string data: listing the strings fails as a whole
    // instead of leaving such values out.
    EXPECT_THROW(registry.ReadStringValues(), ERegistryError);
    // A hex form's type is named by its number.
    EXPECT_THAT([&] { registry.ReadString("Lines"); },
                ::testing::ThrowsMessage<ERegistryError>(HasSubstr(
                    "\"Lines\" of HKEY_CURRENT_USER\\Software\\X holds REG_MULTI_SZ data")));

    // A rewrite keeps the other types as they were written.
    registry.WriteDword("n", 1);
    // The lines are found as plain bytes, so the rewritten file is no longer UTF-16, and the hex
    // data is still broken at the same place.
    EXPECT_THAT(ReadBinaryFile(UserFile), HasSubstr("\"Path\"=hex(2):25,00,41,00,25,00,5c,00,\\\r\n"
                                                    "  e4,00,00,00\r\n\"Blob\"=hex:01,02\r\n"));
    EXPECT_EQ(registry.ReadString("Path"), "%A%\\\xC3\xA4");
}

struct BadFileCase {
    const char* Text;
    const char* Error;
};

class RegistryBadFileTest : public RegistryFileTest,
                            public ::testing::WithParamInterface<BadFileCase> {};

// Even with create true, a file that cannot be parsed must not be taken for an empty store, or the
// next write would destroy what it holds.
TEST_P(RegistryBadFileTest, IsRefusedAndLeftAsItWas) {
    const std::string text = GetParam().Text;
    WriteBinaryFile(UserFile, text);
    TRegistry registry(TRootKey::CurrentUser);
    try {
        registry.OpenKey("Software\\X", true);
        FAIL() << "the file must be refused";
    } catch (const ERegistryError& error) {
        EXPECT_THAT(error.what(), HasSubstr(UserFile));
        EXPECT_THAT(error.what(), HasSubstr(GetParam().Error));
    }
    EXPECT_EQ(ReadBinaryFile(UserFile), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryBadFileTest,
    ::testing::Values(
        BadFileCase{"", "does not begin with"},
        BadFileCase{"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n", "line 1: the file does not begin"},
        BadFileCase{"Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", "line 2: a value"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n",
                    "line 2: the key is not under HKEY_CURRENT_USER"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USERS\\A]\n",
                    "line 2: the key is not under"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n",
                    "line 2: a key line must end"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\A]\n",
                    "key deletions"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=-\n",
                    "line 3: value deletions"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a=\"b\"\n",
                    "line 3: '=' expected"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n",
                    "line 3: a quoted text has no closing quote"},
        BadFileCase{
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"C:\\x\"\n",
            "line 3: a backslash in quotes"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" c\n",
                    "line 3: unexpected text after"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n"
                    "\"a\"=dword:123456789\n",
                    "line 3: a dword"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:\n",
                    "line 3: a dword"},
        BadFileCase{
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:x1\n",
            "line 3: a dword"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n"
                    "\"a\"=hex(2):4,00\n",
                    "line 3: bad hex data"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n"
                    "\"a\"=hex:01,\\\n",
                    "line 4: the hex data continues past the end"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=12\n",
                    "line 3: unknown value data"},
        BadFileCase{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\nplain\n",
                    "line 3: unexpected text"}));

// Keys and values are found through an index by name: a key written twice in
// other letter case is one key, its ancestors exist, and erasing a value from
// the middle leaves the values after it to be found.
TEST(RegFileIndexTest, FindsKeysAndValuesInAnyLetterCaseAfterChanges) {
    // The second section has the same path in other letters, so its TWO goes into the first key
    // and replaces the data of Two; the spelling seen first stays.
    TRegFile file = TRegFile::Parse("Windows Registry Editor Version 5.00\n"
                                    "[HKEY_CURRENT_USER\\Software\\Vantrel\\Known Packages]\n"
                                    "\"one\"=\"1\"\n\"Two\"=\"2\"\n\"three\"=\"3\"\n"
                                    "[HKEY_CURRENT_USER\\SOFTWARE\\vantrel\\known packages]\n"
                                    "\"TWO\"=\"2b\"\n",
                                    "HKEY_CURRENT_USER", "test");
    for (const char* path : {"software", "SOFTWARE\\VANTREL", "Software\\Vantrel\\KNOWN Packages"})
        EXPECT_TRUE(file.KeyExists(path)) << path;
    for (const char* path : {"Soft", "Software\\", "Software\\Vantrel\\Known", "Vantrel"})
        EXPECT_FALSE(file.KeyExists(path)) << path;
    // An ancestor exists through the keys below it but has no section of its own, so KeyExists is
    // true for it while FindKey gives null.
    EXPECT_EQ(file.FindKey("software\\vantrel"), nullptr);

    TRegFileKey* key = file.FindKey("SOFTWARE\\VANTREL\\KNOWN PACKAGES");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Path(), "Software\\Vantrel\\Known Packages");
    EXPECT_EQ(key->FindValue("two")->Name, "Two");
    EXPECT_EQ(key->FindValue("two")->Text, "2b");

    // Erasing shifts the later values: "three" moves from place 2 to 1 and, once "two" is gone, to
    // 0, while "Four" goes from 2 to 1. An index that was not renumbered would find the wrong
    // value or none.
    EXPECT_TRUE(key->EraseValue("ONE"));
    EXPECT_FALSE(key->EraseValue("one"));
    key->PutValue({"Four", TRegValueKind::Dword, {}, 4, {}});
    EXPECT_TRUE(key->EraseValue("two"));
    ASSERT_NE(key->FindValue("THREE"), nullptr);
    EXPECT_EQ(key->FindValue("THREE")->Text, "3");
    ASSERT_NE(key->FindValue("four"), nullptr);
    EXPECT_EQ(key->FindValue("four")->Dword, 4u);
    EXPECT_EQ(key->FindValue("two"), nullptr);
    EXPECT_EQ(file.Format("HKEY_CURRENT_USER"),
              Header + "[HKEY_CURRENT_USER\\Software\\Vantrel\\Known Packages]\r\n"
                       "\"three\"=\"3\"\r\n\"Four\"=dword:00000004\r\n\r\n");

    file.AddKey("software\\other\\deep");
    EXPECT_TRUE(file.KeyExists("SOFTWARE\\OTHER"));
    EXPECT_EQ(file.AddKey("software\\vantrel\\known packages").Path(),
              "Software\\Vantrel\\Known Packages");
}

// A value written again after it was erased goes back to its place, and is
// still found there by name.
TEST(RegFileIndexTest, AValueMovesBackToItsPlace) {
    TRegFile file;
    TRegFileKey& key = file.AddKey("Known Packages");
    for (const char* name : {"a", "b", "c", "d"})
        key.PutValue({name, TRegValueKind::String, name, 0, {}});
    // The order goes from a b c d to a c d, then a c d b with b put last, a b c d after the move
    // to 1, and b c d a at the end. MoveValue gives false when the value is already at that place
    // or is missing.
    EXPECT_EQ(key.PlaceOf("C"), 2u);
    EXPECT_TRUE(key.EraseValue("b"));
    key.PutValue({"b", TRegValueKind::String, "b", 0, {}});
    EXPECT_TRUE(key.MoveValue("B", 1));
    EXPECT_FALSE(key.MoveValue("b", 1));
    EXPECT_FALSE(key.MoveValue("missing", 0));
    EXPECT_TRUE(key.MoveValue("a", 99)); // past the end: last
    std::string order;
    for (const TRegFileValue& value : key.Values()) {
        EXPECT_EQ(key.PlaceOf(value.Name), order.size()) << value.Name; // names are one letter
        order += value.Name;
    }
    EXPECT_EQ(order, "bcda");
}

// A pipe or a device in the store's place is refused at once: reading one
// would wait for a writer, or never end.
TEST_F(RegistryFileTest, AStoreThatIsNoFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(UserFile.c_str(), 0600), 0);
    TRegistry registry(TRootKey::CurrentUser);
    for (const bool create : {false, true})
        EXPECT_THAT(
            [&] { registry.OpenKey("Software\\X", create); },
            ::testing::ThrowsMessage<ERegistryError>(HasSubstr(
                "Cannot read the registry file " + UserFile + ": it is not a regular file")));
    fs::remove(UserFile);
    // Here the name is a link, and what counts is the device it leads to: a link to a regular file
    // is accepted.
    fs::create_symlink("/dev/zero", UserFile);
    EXPECT_THROW(registry.OpenKey("Software\\X", false), ERegistryError);
}

TEST_F(RegistryFileTest, ALineBreakIsRefusedAndNothingIsWritten) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    registry.WriteString("kept", "yes");
    const std::string before = ReadBinaryFile(UserFile);
    // The format gives a key or a value its own line, so a break in the data, in a value's name or
    // in a key's path would not read back as one. Each is refused before the file changes.
    EXPECT_THROW(registry.WriteString("a", "two\r\nlines"), ERegistryError);
    EXPECT_THROW(registry.WriteString("two\nlines", "a"), ERegistryError);
    EXPECT_THROW(registry.OpenKey("Software\\Y\nZ", true), ERegistryError);
    EXPECT_EQ(ReadBinaryFile(UserFile), before);
}

TEST_F(RegistryFileTest, EmptyKeyNamesAreNotKeys) {
    TRegistry registry(TRootKey::CurrentUser);
    // A doubled or trailing backslash makes an empty name in the path. OpenKey then answers false
    // instead of throwing, and creates nothing even when asked to.
    EXPECT_FALSE(registry.OpenKey("Software\\\\X", true));
    EXPECT_FALSE(registry.OpenKey("Software\\X\\", true));
    EXPECT_FALSE(fs::exists(UserFile));
}

TEST_F(RegistryFileTest, AWriteReplacesTheFileWhole) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    registry.WriteString("a", "old");
    const std::string old = ReadBinaryFile(UserFile);
    // The open stream stays with the file it opened, even after another file takes over the name.
    std::ifstream openBefore(UserFile, std::ios::binary);

    registry.WriteString("a", "new");

    // The reader that opened the file before still sees the whole old file: the
    // new text went to another file that then took the name.
    std::ostringstream seen;
    seen << openBefore.rdbuf();
    EXPECT_EQ(seen.str(), old);
    EXPECT_THAT(ReadBinaryFile(UserFile), HasSubstr("\"a\"=\"new\""));
    EXPECT_EQ(FolderNames(Folder.Path()), UserStoreNames);
}

// A write that replaces the file gives the name a new number, since the old file still holds its
// own while the new one is made. Compare across one replacement only: a number set free may be
// given out again. A missing file yields 0.
ino_t FileNumber(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_ino;
}

TEST_F(RegistryFileTest, WritingTheDataAlreadyThereLeavesTheFileAlone) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    registry.WriteString("Language", "English");
    registry.WriteDword("x64OS", 1);
    const ino_t before = FileNumber(UserFile);
    // The name differs only in letter case and the data is equal, so this counts as no change;
    // opening a key that exists does not write either.
    registry.WriteString("LANGUAGE", "English");
    registry.WriteDword("x64OS", 1);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    EXPECT_EQ(FileNumber(UserFile), before);
    registry.WriteDword("x64OS", 0);
    EXPECT_NE(FileNumber(UserFile), before);
}

// Lets a test make file writes fail beyond a size, the way a full disk would.
class TFileSizeLimit {
  public:
    // Writing past the limit raises SIGXFSZ, which by default ends the process; when it is
    // ignored, the write fails with an error the code under test can handle. The limit holds for
    // the whole process, so keep the object's life short.
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &Old);
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = Old;
        // Only the soft limit is lowered: a process without privileges could not raise the hard
        // one again.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

  private:
    rlimit Old;
    void (*OldHandler)(int);
};

TEST_F(RegistryFileTest, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    registry.WriteString("a", "old");
    const std::string old = ReadBinaryFile(UserFile);
    {
        // Leaves room for the old content but not for the 100,000 characters added, so the write
        // has to fail.
        TFileSizeLimit limit(old.size() + 100);
        EXPECT_THROW(registry.WriteString("b", std::string(100000, 'x')), ERegistryError);
    }
    EXPECT_EQ(ReadBinaryFile(UserFile), old);
    EXPECT_EQ(FolderNames(Folder.Path()), UserStoreNames);
}

TEST_F(RegistryFileTest, EachRootKeyHasItsOwnFileInAFolderMadeOnDemand) {
    TEnvironmentVariable deeper("VR_REGISTRY_DIR", (Folder.Path() + "/a/b").c_str());
    TRegistry machine(TRootKey::LocalMachine);
    ASSERT_TRUE(machine.OpenKey("SOFTWARE\\Embarcadero\\BDS\\11.0", true));
    machine.WriteString("RootDir", "C:\\XE4");
    TRegistry user(TRootKey::CurrentUser);
    EXPECT_FALSE(user.OpenKey("SOFTWARE\\Embarcadero\\BDS\\11.0", false));
    EXPECT_THAT(ReadBinaryFile(Folder.Path() + "/a/b/HKEY_LOCAL_MACHINE.reg"),
                HasSubstr("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS\\11.0]"));
}

// Writes `count` values into a key of its own in a child process; true when
// the child got through.
pid_t WriteValuesInAChild(const std::string& keyPath, int count) {
    // The parent returns at once with the child's number, or -1 when none was made, and does not
    // wait. The child goes on below and leaves through _exit, which skips destructors, exit
    // handlers and the flushing of output buffers copied from the parent.
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    int status = 0;
    try {
        TRegistry registry(TRootKey::CurrentUser);
        if (!registry.OpenKey(keyPath, true))
            status = 1;
        for (int i = 0; i < count && status == 0; ++i)
            registry.WriteString("v" + std::to_string(i), std::to_string(i));
    } catch (...) {
        // Nothing may be thrown out of the child, or it would go on as a second test run. Status 1
        // says that the key did not open, 2 that something was thrown.
        status = 2;
    }
    ::_exit(status);
}

TEST_F(RegistryFileTest, ProgramsWritingAtTheSameTimeLoseNoValue) {
    constexpr int count = 200;
    // Both children start before either is waited for, so their writes can interleave. A write
    // replaces the whole file; one based on a state read before the other child's last write would
    // drop that value.
    const pid_t first = WriteValuesInAChild("Software\\First", count);
    const pid_t second = WriteValuesInAChild("Software\\Second", count);
    for (const pid_t child : {first, second}) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    TRegistry registry(TRootKey::CurrentUser);
    for (const char* key : {"Software\\First", "Software\\Second"}) {
        ASSERT_TRUE(registry.OpenKey(key, false)) << key;
        EXPECT_EQ(registry.ReadStringValues().size(), static_cast<std::size_t>(count)) << key;
        EXPECT_EQ(registry.ReadString("v199"), "199") << key;
    }
    EXPECT_EQ(FolderNames(Folder.Path()), UserStoreNames);
}

TEST_F(RegistryFileTest, AStoreFileThatIsALinkStaysALinkWithItsMode) {
    TempFolder elsewhere;
    const std::string target = elsewhere.Path() + "/settings.reg";
    WriteBinaryFile(target, Header + "[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"old\"\r\n");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, UserFile);

    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", false));
    registry.WriteString("a", "new");

    // The new content must replace the target: replacing the name UserFile itself would leave a
    // plain file there and the target with its old data.
    EXPECT_TRUE(fs::is_symlink(UserFile));
    EXPECT_THAT(ReadBinaryFile(target), HasSubstr("\"a\"=\"new\""));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the bits for the kind of file and keeps the permissions, which must be the
    // 0640 set above and not those of a new file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.Path()), fs::directory_iterator()), 1);
}

// The shape of the wizard's saved settings: a main key and 25 sub-keys.
void WriteSettingsRecord(TRegistry& registry, const std::string& data) {
    // Leaves `registry` at the last sub-key, Software\R\24. A failed ASSERT ends only this
    // function, so the caller goes on.
    ASSERT_TRUE(registry.OpenKey("Software\\R", true));
    registry.WriteString("Compiler", data);
    for (int sub = 0; sub < 25; ++sub) {
        ASSERT_TRUE(registry.OpenKey("Software\\R\\" + std::to_string(sub), true));
        registry.WriteString("Language", data);
        registry.WriteDword("Tee", static_cast<std::uint32_t>(sub));
        EXPECT_EQ(registry.ReadString("Language"), data); // reads see the batch's changes
    }
}

TEST_F(RegistryFileTest, ABatchWritesTheStoreOnceOnCommit) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\Other", true));
    const ino_t before = FileNumber(UserFile);
    {
        // The batch and `registry` are tied only by the root key: until Commit, the writes made
        // through `registry` are held back from the file.
        TRegistryBatch batch(TRootKey::CurrentUser);
        WriteSettingsRecord(registry, "English");
        EXPECT_EQ(FileNumber(UserFile), before);
        batch.Commit();
        EXPECT_NE(FileNumber(UserFile), before);
    }
    ASSERT_TRUE(registry.OpenKey("Software\\R\\24", false));
    EXPECT_EQ(registry.ReadString("Language"), "English");
    EXPECT_EQ(registry.ReadDword("Tee"), 24u);

    // Without Commit nothing is written, and the lock is free again.
    const std::string committed = ReadBinaryFile(UserFile);
    {
        TRegistryBatch batch(TRootKey::CurrentUser);
        WriteSettingsRecord(registry, "German");
    }
    EXPECT_EQ(ReadBinaryFile(UserFile), committed);
    // Moves `registry` away from the sub-key the dropped batch left it at. The write below needs
    // the lock, so it would not get through if the batch still held it.
    ASSERT_TRUE(registry.OpenKey("Software\\Other", false));
    registry.WriteString("after", "x");
    EXPECT_THAT(ReadBinaryFile(UserFile), HasSubstr("\"after\"=\"x\""));
}

// The journal records a value's old type through GetDataType: inside a batch
// it must see what the batch wrote, or a roll-back would delete the value.
TEST_F(RegistryFileTest, InsideABatchEveryReadSeesTheBatchsChanges) {
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\Batch", true));
    registry.WriteString("old", "kept");
    // "old" is in the file when the batch begins; the later changes are in the batch alone, as
    // Commit is not called. Types and existence must therefore come from the batch's state and not
    // from the file.
    TRegistryBatch batch(TRootKey::CurrentUser);
    registry.WriteString("path", "C:\\Lib");
    registry.WriteDword("count", 3);
    EXPECT_TRUE(registry.ValueExists("path"));
    EXPECT_EQ(registry.GetDataType("path"), TRegistryDataType::String);
    EXPECT_EQ(registry.GetDataType("count"), TRegistryDataType::Dword);
    ASSERT_TRUE(registry.DeleteValue("old"));
    EXPECT_EQ(registry.GetDataType("old"), TRegistryDataType::Missing);
    EXPECT_FALSE(registry.ValueExists("old"));
}

struct DefaultFolderCase {
    const char* Xdg; // relative to the test folder, or an absolute text
    const char* Home;
    const char* Expected;
};

class RegistryDefaultFolderTest : public RegistryFileTest,
                                  public ::testing::WithParamInterface<DefaultFolderCase> {};

TEST_P(RegistryDefaultFolderTest, FollowsTheXdgConfigFolder) {
    // Takes three forms: null gives an empty text, "config" a path in the test folder, and
    // "=relative/config" the text relative/config with the mark cut off.
    const auto inFolder = [&](const char* relative) {
        return relative && relative[0] != '=' ? Folder.Path() + "/" + relative
                                              : std::string(relative ? relative + 1 : "");
    };
    // With this variable set, as the fixture has it, the store would lie in the test folder
    // itself.
    TEnvironmentVariable noStore("VR_REGISTRY_DIR", nullptr);
    const std::string xdg = inFolder(GetParam().Xdg);
    const std::string home = inFolder(GetParam().Home);
    // Whether to remove the variable is decided by the case's pointer, since null has become an
    // empty text in `xdg`. A relative XDG_CONFIG_HOME must be passed over for .config under HOME.
    TEnvironmentVariable config("XDG_CONFIG_HOME", GetParam().Xdg ? xdg.c_str() : nullptr);
    TEnvironmentVariable homeVariable("HOME", GetParam().Home ? home.c_str() : nullptr);
    TRegistry registry(TRootKey::CurrentUser);
    ASSERT_TRUE(registry.OpenKey("Software\\X", true));
    EXPECT_TRUE(fs::exists(Folder.Path() + "/" + GetParam().Expected)) << GetParam().Expected;
}

// "=" marks a text used as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDefaultFolderTest,
    ::testing::Values(
        DefaultFolderCase{"config", "home", "config/vantrel-fmx/registry/HKEY_CURRENT_USER.reg"},
        DefaultFolderCase{nullptr, "home",
                          "home/.config/vantrel-fmx/registry/HKEY_CURRENT_USER.reg"},
        DefaultFolderCase{"=relative/config", "home",
                          "home/.config/vantrel-fmx/registry/HKEY_CURRENT_USER.reg"}));

TEST_F(RegistryFileTest, NoFolderAtAllIsAClearError) {
    TEnvironmentVariable noStore("VR_REGISTRY_DIR", nullptr);
    TEnvironmentVariable noConfig("XDG_CONFIG_HOME", nullptr);
    TEnvironmentVariable noHome("HOME", nullptr);
    TRegistry registry(TRootKey::CurrentUser);
    // Even opening without create throws: having no place for the store is an error, not a missing
    // key.
    EXPECT_THROW(registry.OpenKey("Software\\X", false), ERegistryError);
}

} // namespace
