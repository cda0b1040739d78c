#include "util/temporary_files.h"

#include <charconv>
#include <mutex>
#include <set>

namespace {

// The number at the end of the text, after its last occurrence of `separator`;
// the text is shortened to what stands before the separator.
std::optional<std::uint32_t> TakeNumber(std::string_view& text, char separator) {
    const std::size_t at = text.rfind(separator);
    if (at == std::string_view::npos || at + 1 == text.size())
        return std::nullopt;
    std::uint32_t number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + at + 1, end, number);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    text = text.substr(0, at);
    return number;
}

} // namespace

std::string TemporaryFileName(std::uint32_t process, unsigned attempt) {
    // Appended, not joined with +, which GCC 12 warns about.
    std::string temporary(".");
    temporary.append(std::to_string(process));
    temporary.append("-").append(std::to_string(attempt)).append(TemporaryFileSuffix);
    return temporary;
}

std::optional<std::uint32_t> TemporaryFileWriter(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(TemporaryFileSuffix))
        return std::nullopt;
    name.remove_suffix(TemporaryFileSuffix.size());
    if (!TakeNumber(name, '-'))
        return std::nullopt;
    const std::optional<std::uint32_t> process = TakeNumber(name, '.');
    // Nothing stands before the process but the leading dot, or (in an
    // earlier version's name) the file's own name after it.
    return name.size() != 1 ? process : std::nullopt;
}

bool FirstReplacementIn(const std::string& folder) {
    static std::mutex guard;
    static std::set<std::string> folders;
    const std::lock_guard lock(guard);
    return folders.insert(folder).second;
}
