// The native registry store's file text: whatever it reads, it writes back so
// that reading the written text again gives the same keys and values. Text
// that is no registry file, or holds what the format cannot carry (a null
// character), is refused with the registry error and nothing else.

#include "util/errors.h"
#include "util/reg_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string_view Root = "HKEY_CURRENT_USER";

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string written;
    try {
        written = TRegFile::Parse(bytes, Root, "fuzz input").Format(Root);
    } catch (const ERegistryError&) {
        return 0;
    }
    // The written text is read without complaint and written again unchanged.
    Check(TRegFile::Parse(written, Root, "written text").Format(Root) == written);
    return 0;
}
