#include "util/temporary_files.h"

#include "util/fs.h"

#include <atomic>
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

// ".<process>-<number><suffix>"; appended, not joined with +, which GCC 12 warns about.
std::string NumberedName(std::uint32_t process, unsigned number, std::string_view suffix) {
    std::string name(".");
    name.append(std::to_string(process));
    name.append("-").append(std::to_string(number)).append(suffix);
    return name;
}

struct TNumberedName {
    std::uint32_t Process = 0;
    std::string_view Before; // what stands between the leading dot and the process
};

// The parts of a name ".<...><process>-<number><suffix>".
std::optional<TNumberedName> NumberedNameParts(std::string_view name, std::string_view suffix) {
    if (!name.starts_with('.') || !name.ends_with(suffix))
        return std::nullopt;
    name.remove_suffix(suffix.size());
    if (!TakeNumber(name, '-'))
        return std::nullopt;
    const std::optional<std::uint32_t> process = TakeNumber(name, '.');
    if (!process)
        return std::nullopt;
    return TNumberedName{*process, name};
}

} // namespace

std::string TemporaryFileName(std::uint32_t process, unsigned attempt) {
    return NumberedName(process, attempt, TemporaryFileSuffix);
}

std::optional<std::uint32_t> TemporaryFileWriter(std::string_view name) {
    const std::optional<TNumberedName> parts = NumberedNameParts(name, TemporaryFileSuffix);
    // Nothing stands before the process but the leading dot, or (in an
    // earlier version's name) the file's own name after it.
    return parts && parts->Before.size() != 1 ? std::optional(parts->Process) : std::nullopt;
}

std::string BackupFileName(std::uint32_t process, unsigned number) {
    return NumberedName(process, number, BackupFileSuffix);
}

std::optional<std::uint32_t> BackupFileMaker(std::string_view name) {
    const std::optional<TNumberedName> parts = NumberedNameParts(name, BackupFileSuffix);
    return parts && parts->Before.empty() ? std::optional(parts->Process) : std::nullopt;
}

bool FirstReplacementIn(const std::string& folder) {
    static std::mutex guard;
    static std::set<std::string> folders;
    const std::lock_guard lock(guard);
    return folders.insert(folder).second;
}

std::string NewBackupName(const std::string& folder) {
    static std::atomic<unsigned> named{0};
    for (;;) {
        std::string name = BackupFileName(ThisProcess(), named++);
        if (!ReadNameState(folder + name).Exists)
            return name;
    }
}
