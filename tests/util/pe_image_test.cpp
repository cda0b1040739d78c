#include "util/pe_image.h"

#include "sample/standins/pe_dll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using ::testing::TestWithParam;

// A stand-in package as the compilers write it, and places in its headers.
constexpr std::uint32_t OptionalHeader = 0x58;
const std::string Marker(96, 'x');

std::string Dll(bool x64, std::vector<StandInImport> imports = {"rtl370.bpl", "FMXpvxd37.bpl"}) {
    return StandInDllBytes({x64, "dclFMXpvxd37.bpl", std::move(imports), Marker});
}

std::vector<std::string> Modules(const std::vector<TPeImport>& imports) {
    std::vector<std::string> modules;
    for (const TPeImport& import : imports)
        modules.push_back(import.Module);
    return modules;
}

// An import by name with hint 0 and no ordinal. Hint 0 is no blank: it stands for the first entry
// of a name table, whose text must still match.
TPeFunction ByName(std::string name) {
    return {std::move(name), 0, std::nullopt};
}

// Writes the lowest byte first, as the format stores numbers: 0x1000 becomes 00 10 00 00. The
// string is not grown, so all four places must already be in it.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down. Without the cast to unsigned char a byte such as 0xFF could be
// widened as -1 and set all the bits above it.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The data directory entry of the x86 image.
std::size_t Directory(int index) {
    // In a PE32 optional header the directories start after 96 bytes and take 8 each, the address
    // first and then the size: entry 1, the imports, lies at 0x58 + 96 + 8 = 0xC0. A PE32+ header
    // has them 16 bytes later, so this place is wrong for an x64 image.
    return OptionalHeader + 96 + index * 8;
}

// The file offset of the x86 image's export directory.
std::size_t ExportDirectoryAt(const std::string& bytes) {
    // An address of 0x1234 lies at file offset 0x1234 - 0x1000 + 0x200 = 0x434; the same sum
    // serves wherever a test follows an address.
    return Get32(bytes, Directory(0)) - 0x1000 + 0x200;
}

// Makes the address at `field` name the file's last byte, less `before`,
// and that byte no text's end: the headers' part of the image is made to
// reach past the file, since every section lies in it.
void PointAtTheLastByte(std::string& bytes, std::size_t field, std::uint32_t before) {
    // Addresses below the headers' size are file offsets as they stand. With that size raised to
    // 0x1000, an address just before the file's end counts as part of the headers instead of lying
    // outside the sections.
    Put32(bytes, OptionalHeader + 60, 0x1000);
    // `before` leaves room for what precedes the text: with 2 in a file of 1000 bytes the address
    // is 997, the hint fills 997 and 998, and the text starts at 999.
    Put32(bytes, field, static_cast<std::uint32_t>(bytes.size()) - 1 - before);
    bytes.back() = 'x';
}

// The file offset of the x86 image's first import descriptor: its one
// section starts at address 0x1000 and file offset 0x200.
std::size_t FirstImport(const std::string& bytes) {
    return Get32(bytes, Directory(1)) - 0x1000 + 0x200;
}

TEST(PeImageTest, ReadsTheMachineAndTheImportsOfEitherPlatform) {
    for (const bool x64 : {false, true}) {
        const TPeRead read = ReadPeImage(
            Dll(x64, {"rtl370.bpl", {"FMXpvxd37.bpl", {"@Fmx@Pv@Init$qqrv", "StandInPackage"}}}));
        ASSERT_TRUE(read.Image) << read.Problem;
        EXPECT_EQ(read.Image->Machine, x64 ? PeMachineX64 : PeMachineX86);
        EXPECT_TRUE(read.Image->IsDll);
        EXPECT_EQ(read.Image->Imports,
                  (std::vector<TPeImport>{
                      {"rtl370.bpl", {ByName("StandInPackage")}},
                      {"FMXpvxd37.bpl", {ByName("@Fmx@Pv@Init$qqrv"), ByName("StandInPackage")}}}));
        EXPECT_TRUE(read.Image->DelayImports.empty());
    }
    const TPeRead alone = ReadPeImage(Dll(true, {}));
    ASSERT_TRUE(alone.Image);
    EXPECT_TRUE(alone.Image->Imports.empty());
    EXPECT_EQ(PeMachineName(PeMachineX86), "x86");
    EXPECT_EQ(PeMachineName(0x01C4), "machine 0x01C4");
}

TEST(PeImageTest, ReadsDelayLoadedModulesInEitherAddressForm) {
    for (const std::uint32_t attributes : {1u, 0u}) {
        StandInDll dll(false, "pkg.bpl");
        dll.DelayImports = {{"dbghelp.dll", {"MiniDumpWriteDump"}}};
        std::string bytes = StandInDllBytes(dll);
        if (attributes == 0) {
            // Old linkers wrote addresses in the image, not offsets.
            const std::size_t descriptor = Get32(bytes, Directory(13)) - 0x1000 + 0x200;
            Put32(bytes, descriptor, 0);
            // The fields at 4 and 16 are the addresses of the module's name and of its name table.
            // Adding the image's base, 0x10000000, gives the full addresses that go with attribute
            // 0; the reader must take the base off again to find the same import.
            for (const std::size_t field : {4u, 16u})
                Put32(bytes, descriptor + field, Get32(bytes, descriptor + field) + 0x10000000);
        }
        const TPeRead read = ReadPeImage(bytes);
        ASSERT_TRUE(read.Image) << read.Problem;
        EXPECT_EQ(read.Image->DelayImports,
                  (std::vector<TPeImport>{{"dbghelp.dll", {ByName("MiniDumpWriteDump")}}}));
        EXPECT_TRUE(read.Image->Imports.empty());
    }
}

TEST(PeImageTest, ReadsTheExportsWithTheirForwarders) {
    StandInDll dll(true, "rtl.bpl");
    dll.Exports = {{"@System@Halt0$qqrv", ""}, {"Moved", "rtl2.Moved"}};
    const TPeRead read = ReadPeImage(StandInDllBytes(dll));
    ASSERT_TRUE(read.Image) << read.Problem;
    const TPeExports& exports = read.Image->Exports;
    EXPECT_EQ(exports.OrdinalBase, 1u);
    // The two exports asked for and StandInPackage, which the builder adds. They stand in byte
    // order, '@' before 'M' before 'S', as a search by halves needs them.
    ASSERT_EQ(exports.Names.size(), 3u);
    EXPECT_EQ(exports.Names[0].Text, "@System@Halt0$qqrv");
    EXPECT_EQ(exports.Names[1].Text, "Moved");
    EXPECT_EQ(exports.Names[2].Text, "StandInPackage");
    ASSERT_EQ(exports.Functions.size(), 3u);
    EXPECT_TRUE(exports.Functions[0].Present);
    EXPECT_EQ(exports.Functions[0].Forwarder, "");
    EXPECT_EQ(exports.Functions[1].Forwarder, "rtl2.Moved");
}

// The loader's look-up: the hint's entry, else a search by halves, which
// can pass by a name of a table out of order; an ordinal less the base.
TEST(PeImageTest, FindsAnExportAsTheLoaderDoes) {
    // The number beside a name is an index into Functions, not an ordinal: A's 0 stands for
    // ordinal 10. The third function has no address, and E's 9 points past the four functions.
    TPeExports exports;
    exports.OrdinalBase = 10;
    exports.Functions = {{true, ""}, {true, "other.F"}, {false, ""}, {true, ""}};
    exports.Names = {{"A", 0}, {"B", 1}, {"Z", 3}, {"C", 2}, {"D", 3}, {"E", 9}};
    struct Case {
        TPeFunction Function;
        // Compared as a pointer, since the first and the last function hold equal values and a
        // comparison by value could not tell them apart. Null means not found.
        const TPeExports::Function* Found;
    };
    // Ordinals count from the base: 13 - 10 = 3 is the last function, 14 gives 4, one past the
    // table, and 9 lies below the base, where an unsigned subtraction would wrap to a huge index.
    // The hint 60000 is past the name table and must lead to the search.
    const Case cases[] = {
        {ByName("A"), &exports.Functions[0]},
        {ByName("B"), &exports.Functions[1]},
        {ByName("D"), &exports.Functions[3]},
        {ByName("Z"), nullptr},                          // out of order: passed by
        {{"Z", 2, std::nullopt}, &exports.Functions[3]}, // unless the hint names it
        {{"A", 60000, std::nullopt}, &exports.Functions[0]},
        {ByName("C"), nullptr}, // no address at its ordinal
        {ByName("E"), nullptr}, // its ordinal past the table
        {ByName("a"), nullptr}, // letter case counts
        {{"", 0, 13}, &exports.Functions[3]},
        {{"", 0, 9}, nullptr},
        {{"", 0, 14}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPeExport(exports, c.Function), c.Found)
            << c.Function.Name << " " << c.Function.Ordinal.value_or(0);
}

TEST(PeImageTest, ReadsAForwarderAsTheLoaderDoes) {
    struct Case {
        const char* Forwarder;
        std::optional<std::string> Module;
        TPeFunction Function;
    };
    // The split is at the last dot, so a module's name may hold one: "rtl370.bpl" stays whole,
    // while "NTDLL" has no extension and gets ".dll". After '#' the rest must be a decimal
    // ordinal: "1x" leaves a letter over, and 99999999999 does not fit in 32 bits.
    const Case cases[] = {
        {"NTDLL.RtlAllocateHeap", "NTDLL.dll", ByName("RtlAllocateHeap")},
        {"rtl370.bpl.@System@Halt0$qqrv", "rtl370.bpl", ByName("@System@Halt0$qqrv")},
        {"kernel32.#12", "kernel32.dll", {"", 0, 12}},
        {"NoDot", std::nullopt, {}},
        {"Trailing.", std::nullopt, {}},
        {".Leading", std::nullopt, {}},
        {"m.#1x", std::nullopt, {}},
        {"m.#99999999999", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<TPeForward> forward = ParsePeForwarder(c.Forwarder);
        ASSERT_EQ(forward.has_value(), c.Module.has_value()) << c.Forwarder;
        if (forward) {
            EXPECT_EQ(forward->Module, *c.Module);
            EXPECT_EQ(forward->Function, c.Function);
        }
    }
}

struct HostileCase {
    const char* Name;
    void (*Spoil)(std::string& bytes);
    const char* Problem;
};

// In the x86 image 0x3C holds the place of the PE header, 0x44 the machine, 0x46 the section count
// and 0x44 + 16 the optional header's size. A size of 100 leaves 4 bytes after the 96 that precede
// the directories. A 2 in the optional header's second byte turns its mark 0x010B into 0x020B,
// PE32+. An export count of 0x10001 is more than 16-bit ordinals can number; 0xFFFF is not, but
// its 4-byte entries run past the file's end.
const HostileCase HostileCases[] = {
    {"Empty", [](std::string& bytes) { bytes.clear(); },
     "the file is too short for a Windows module"},
    {"NoMz", [](std::string& bytes) { bytes[0] = 'X'; }, "it does not begin with \"MZ\""},
    {"HeaderPastTheEnd", [](std::string& bytes) { Put32(bytes, 0x3C, 0xFFFFFFF0); },
     "the file ends inside its headers"},
    {"CutInTheHeaders", [](std::string& bytes) { bytes.resize(0x60); },
     "the file ends inside its headers"},
    {"NoPeSignature", [](std::string& bytes) { bytes[0x41] = 'X'; }, "it has no \"PE\" header"},
    {"UnknownOptionalHeader", [](std::string& bytes) { bytes[OptionalHeader] = 7; },
     "its optional header is neither PE32 nor PE32+"},
    {"OptionalHeaderTooShortForItsDirectories", [](std::string& bytes) { bytes[0x44 + 16] = 100; },
     "its data directories run past its optional header"},
    {"HugeSectionCount",
     [](std::string& bytes) { bytes[0x46] = bytes[0x47] = static_cast<char>(0xFF); },
     "its section table runs past the file's end"},
    {"ImportsOutsideTheSections",
     [](std::string& bytes) { Put32(bytes, Directory(1), 0x7FFFFFF0); },
     "an import points outside the file's sections"},
    {"ImportsAtTheFilesEnd",
     [](std::string& bytes) {
         // The headers claim more bytes than the file has; the directory lies at its end.
         Put32(bytes, OptionalHeader + 60, 0x1000000);
         // An import descriptor takes 20 bytes, and only 8 are left here.
         Put32(bytes, Directory(1), static_cast<std::uint32_t>(bytes.size()) - 8);
     },
     "its import directory runs past the file's end"},
    {"CutInsideASection", [](std::string& bytes) { bytes.pop_back(); },
     "the file ends inside a section's data"},
    {"SectionPastTheEnd",
     [](std::string& bytes) { Put32(bytes, OptionalHeader + 224 + 20, 0xFFFFFF00); },
     "the file ends inside a section's data"},
    {"Pe32PlusForX86", [](std::string& bytes) { bytes[OptionalHeader + 1] = 2; },
     "its optional header is PE32+, which a 32-bit machine's module cannot have"},
    {"Pe32ForX64", [](std::string& bytes) { Put32(bytes, 0x44, 0x00028664); },
     "its optional header is PE32, which a 64-bit machine's module cannot have"},
    {"ExportDirectoryAtTheFilesEnd",
     [](std::string& bytes) {
         Put32(bytes, OptionalHeader + 60, 0x1000);
         // Only 8 bytes are left for a directory of 40.
         Put32(bytes, Directory(0), static_cast<std::uint32_t>(bytes.size()) - 8);
     },
     "its export directory runs past the file's end"},
    {"ExportDirectoryOutsideTheSections",
     [](std::string& bytes) { Put32(bytes, Directory(0), 0x7FFFFFF0); },
     "its export table points outside the file's sections"},
    {"MoreExportsThanOrdinals",
     [](std::string& bytes) { Put32(bytes, ExportDirectoryAt(bytes) + 20, 0x10001); },
     "its export table has more entries than ordinals can number"},
    {"ExportAddressesPastTheEnd",
     [](std::string& bytes) { Put32(bytes, ExportDirectoryAt(bytes) + 20, 0xFFFF); },
     "its export table runs past the file's end"},
    {"ExportNamesPastTheEnd",
     [](std::string& bytes) { Put32(bytes, ExportDirectoryAt(bytes) + 24, 0xFFFF); },
     "its export table runs past the file's end"},
    {"ExportNameWithoutItsEnd",
     [](std::string& bytes) {
         // The field at 32 is the address of the name table; its first entry, itself an address,
         // is the one made to name the last byte.
         PointAtTheLastByte(bytes, Get32(bytes, ExportDirectoryAt(bytes) + 32) - 0x1000 + 0x200, 0);
     },
     "an exported name runs past the file's end"},
    {"FunctionNameWithoutItsEnd",
     [](std::string& bytes) {
         // The hint's two bytes come first.
         PointAtTheLastByte(bytes, Get32(bytes, FirstImport(bytes)) - 0x1000 + 0x200, 2);
     },
     "an imported function's name runs past the file's end"},
    {"NameWithoutItsEnd",
     [](std::string& bytes) { PointAtTheLastByte(bytes, FirstImport(bytes) + 12, 0); },
     "an imported module's name runs past the file's end"},
    {"NameWithAControlCharacter",
     [](std::string& bytes) { bytes[Get32(bytes, FirstImport(bytes) + 12) - 0x1000 + 0x200] = 1; },
     "an imported module's name is not a file name"},
    {"EmptyName",
     [](std::string& bytes) { bytes[Get32(bytes, FirstImport(bytes) + 12) - 0x1000 + 0x200] = 0; },
     "an imported module's name is empty"},
};

// Descriptors that all point at one long table of imports by ordinal would
// have the reader keep that table once for each of them.
TEST(PeImageTest, TablesReadAgainAndAgainStayWithinTheFilesSize) {
    std::vector<std::string> functions;
    for (int i = 0; i < 300; ++i)
        functions.push_back(std::to_string(i).insert(0, 1, 'f'));
    std::vector<StandInImport> imports{{"first.bpl", functions}};
    for (int i = 0; i < 300; ++i)
        imports.push_back({std::to_string(i).insert(0, 1, 'm').append(".bpl")});
    std::string bytes = Dll(false, imports);
    const std::size_t first = FirstImport(bytes);
    const std::size_t table = Get32(bytes, first) - 0x1000 + 0x200;
    // With the top bit set an entry imports by ordinal, here ordinal 1, and leads to no name.
    for (std::size_t entry = 0; entry < functions.size(); ++entry)
        Put32(bytes, table + 4 * entry, 0x80000001);
    // The fields at 0 and 16 of a 20-byte descriptor are its two tables. Once all 301 descriptors
    // share the first one's, a reader that kept each copy would hold 301 * 300 * 4 = 361,200 bytes
    // of entries.
    for (std::size_t descriptor = 1; descriptor < imports.size(); ++descriptor) {
        Put32(bytes, first + 20 * descriptor, Get32(bytes, first));
        Put32(bytes, first + 20 * descriptor + 16, Get32(bytes, first + 16));
    }
    const TPeRead read = ReadPeImage(bytes);
    EXPECT_FALSE(read.Image);
    EXPECT_EQ(read.Problem, "its import tables take more bytes than the file has");
}

class PeImageHostileTest : public TestWithParam<HostileCase> {};

TEST_P(PeImageHostileTest, SaysWhyTheFileIsNoModule) {
    std::string bytes = Dll(false);
    GetParam().Spoil(bytes);
    const TPeRead read = ReadPeImage(bytes);
    EXPECT_FALSE(read.Image);
    EXPECT_EQ(read.Problem, GetParam().Problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeImageHostileTest, ::testing::ValuesIn(HostileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Cut anywhere, a module reads as far as its bytes go: a reason, or, once
// the imports' names are whole, the same image.
TEST(PeImageTest, EveryTruncationGivesAReasonOrTheWholeImage) {
    for (const bool x64 : {false, true}) {
        const std::string bytes = Dll(x64);
        const TPeRead whole = ReadPeImage(bytes);
        ASSERT_TRUE(whole.Image);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const TPeRead read = ReadPeImage(std::string_view(bytes).substr(0, size));
            if (read.Image)
                EXPECT_EQ(Modules(read.Image->Imports), Modules(whole.Image->Imports)) << size;
            else
                EXPECT_FALSE(read.Problem.empty()) << size;
        }
    }
}

} // namespace
