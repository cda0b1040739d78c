// A Windows module's headers and imports: whatever the bytes, the reader
// ends with an image or a reason, never reads outside them, and an image's
// names are usable file names.

#include "util/pe_image.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckNames(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Check(!name.empty() && name.size() <= 260);
        for (const char c : name)
            Check(static_cast<unsigned char>(c) >= 0x20);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TPeRead read = ReadPeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(read.Image.has_value() == read.Problem.empty());
    if (read.Image) {
        CheckNames(read.Image->Imports);
        CheckNames(read.Image->DelayImports);
    }
    return 0;
}
