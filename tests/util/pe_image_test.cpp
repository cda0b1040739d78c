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

std::string Dll(bool x64, std::vector<std::string> imports = {"rtl370.bpl", "FMXpvxd37.bpl"}) {
    return StandInDllBytes({x64, "dclFMXpvxd37.bpl", std::move(imports), Marker});
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The data directory entry of the x86 image.
std::size_t Directory(int index) {
    return OptionalHeader + 96 + index * 8;
}

// The file offset of the x86 image's first import descriptor: its one
// section starts at address 0x1000 and file offset 0x200.
std::size_t FirstImport(const std::string& bytes) {
    return Get32(bytes, Directory(1)) - 0x1000 + 0x200;
}

TEST(PeImageTest, ReadsTheMachineAndTheImportsOfEitherPlatform) {
    for (const bool x64 : {false, true}) {
        const TPeRead read = ReadPeImage(Dll(x64));
        ASSERT_TRUE(read.Image) << read.Problem;
        EXPECT_EQ(read.Image->Machine, x64 ? PeMachineX64 : PeMachineX86);
        EXPECT_TRUE(read.Image->IsDll);
        EXPECT_EQ(read.Image->Imports, (std::vector<std::string>{"rtl370.bpl", "FMXpvxd37.bpl"}));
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
        std::string bytes = Dll(false);
        const std::size_t descriptor = bytes.find(Marker);
        const std::uint32_t descriptorRva = static_cast<std::uint32_t>(descriptor - 0x200 + 0x1000);
        // The name of the first ordinary import serves the delay-load one as well.
        std::uint32_t name = Get32(bytes, FirstImport(bytes) + 12);
        if (attributes == 0)
            name += 0x10000000; // old linkers wrote addresses in the image, not offsets
        Put32(bytes, descriptor, attributes);
        Put32(bytes, descriptor + 4, name);
        Put32(bytes, descriptor + 36, 0); // the closing descriptor's name
        Put32(bytes, Directory(13), descriptorRva);
        Put32(bytes, Directory(13) + 4, 64);
        const TPeRead read = ReadPeImage(bytes);
        ASSERT_TRUE(read.Image) << read.Problem;
        EXPECT_EQ(read.Image->DelayImports, std::vector<std::string>{"rtl370.bpl"});
    }
}

struct HostileCase {
    const char* Name;
    void (*Spoil)(std::string& bytes);
    const char* Problem;
};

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
         // The section claims more bytes than the file has; the directory lies at its end.
         Put32(bytes, OptionalHeader + 224 + 8, 0x100000);
         Put32(bytes, OptionalHeader + 224 + 16, 0x100000);
         Put32(bytes, Directory(1), 0x1000 + static_cast<std::uint32_t>(bytes.size()) - 0x200 - 8);
     },
     "its import directory runs past the file's end"},
    {"NameWithoutItsEnd",
     [](std::string& bytes) {
         const std::size_t name = Get32(bytes, FirstImport(bytes) + 12) - 0x1000 + 0x200;
         bytes.resize(name + 5);
     },
     "an imported module's name runs past the file's end"},
    {"NameWithAControlCharacter",
     [](std::string& bytes) { bytes[Get32(bytes, FirstImport(bytes) + 12) - 0x1000 + 0x200] = 1; },
     "an imported module's name is not a file name"},
    {"EmptyName",
     [](std::string& bytes) { bytes[Get32(bytes, FirstImport(bytes) + 12) - 0x1000 + 0x200] = 0; },
     "an imported module's name is empty"},
};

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
                EXPECT_EQ(read.Image->Imports, whole.Image->Imports) << size;
            else
                EXPECT_FALSE(read.Problem.empty()) << size;
        }
    }
}

} // namespace
