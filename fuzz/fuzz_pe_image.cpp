// A Windows module's headers, imports and exports: whatever the bytes, the
// reader ends with an image or a reason, never reads outside them, keeps no
// more names than the file's bytes hold, an image's module names are usable
// file names, and every import can be looked up in its exports.

#include "util/pe_image.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The bytes of the names of functions read, with their ends.
std::size_t CheckImports(const std::vector<TPeImport>& imports, const TPeExports& exports) {
    std::size_t bytes = 0;
    for (const TPeImport& import : imports) {
        Check(!import.Module.empty() && import.Module.size() <= 260);
        for (const char c : import.Module)
            Check(static_cast<unsigned char>(c) >= 0x20);
        for (const TPeFunction& function : import.Functions) {
            bytes += function.Ordinal ? 0 : function.Name.size() + 1;
            // The image's own exports serve as any module's.
            const TPeExports::Function* found = FindPeExport(exports, function);
            if (found)
                Check(found->Present);
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TPeRead read = ReadPeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(read.Image.has_value() == read.Problem.empty());
    if (read.Image) {
        const TPeExports& exports = read.Image->Exports;
        std::size_t names = CheckImports(read.Image->Imports, exports) +
                            CheckImports(read.Image->DelayImports, exports);
        Check(exports.Functions.size() <= 0x10000 && exports.Names.size() <= 0x10000);
        for (const TPeExports::Name& name : exports.Names)
            names += name.Text.size() + 1;
        for (const TPeExports::Function& function : exports.Functions) {
            if (function.Forwarder.empty())
                continue;
            names += function.Forwarder.size() + 1;
            if (const std::optional<TPeForward> forward = ParsePeForwarder(function.Forwarder))
                Check(!forward->Module.empty());
        }
        Check(names <= size);
    }
    return 0;
}
