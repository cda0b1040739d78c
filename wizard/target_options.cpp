/*
 * Cuts the target options out of the argument vector and gathers their values. TakeTargetOptions
 * walks the words once up to "--", passes each list to ReadIdes or ReadPlatforms and erases what
 * it used, so a reader that follows sees only the other words. A bad value throws
 * ETargetOptionError at once, with the target options handled before it already gone from the
 * vector.
 */
#include "wizard/target_options.h"

#include "util/text.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Quotes the whole list, not the item at fault: "--ide 29,x" is named in full.
[[noreturn]] void BadValue(std::string_view option, std::string_view value, const char* wanted) {
    throw ETargetOptionError(std::string(option) + " " + std::string(value) + ": " + wanted);
}

void ReadIdes(std::string_view value, TTargetOptions& options) {
    for (const std::string_view item : SplitAt(value, ',')) {
        int number = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        // The whole item must be a number that fits an int: "29x" stops at the x and is refused.
        // Whether an IDE has that number is not checked here, and repeats are kept.
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            BadValue("--ide", value, "give the IDEs' compiler numbers, e.g. --ide 29,37");
        options.CompilerNumbers.push_back(number);
    }
}

void ReadPlatforms(std::string_view value, TTargetOptions& options) {
    for (const std::string_view item : SplitAt(value, ',')) {
        std::optional<Platform> platform;
        // A row's position in Platforms becomes the Platform value, so the table must stay in the
        // enum's order.
        for (const PlatformRow& row : Platforms)
            if (row.Listed && SameTextAscii(row.ListText, item))
                platform = static_cast<Platform>(&row - Platforms.data());
        if (!platform)
            BadValue("--platform", value, "give x32, x64 or both, e.g. --platform x32,x64");
        options.Platforms.push_back(*platform);
    }
}

} // namespace

const char* const TargetOptionsHelp =
    "      --all      every installed IDE whose package sources the library\n"
    "                 holds, on x32 and x64, one target after another\n"
    "      --ide LIST the IDEs of these compiler numbers, e.g. --ide 29,37\n"
    "      --platform LIST\n"
    "                 x32, x64 or x32,x64 (with --all or --ide; alone: the\n"
    "                 saved IDE on these platforms)\n";

TTargetOptions TakeTargetOptions(std::vector<char*>& arguments) {
    TTargetOptions options;
    for (std::size_t index = 1; index < arguments.size();) {
        const std::string_view argument = arguments[index];
        if (argument == "--")
            break;
        // With "--ide=29" the name is "--ide" and the value "29"; "--all=1" matches nothing here
        // and stays in the vector.
        const std::string_view name = argument.substr(0, argument.find('='));
        const bool ide = name == "--ide";
        if (!ide && name != "--platform" && argument != "--all") {
            ++index;
            continue;
        }
        std::size_t taken = 1;
        if (argument == "--all") {
            options.AllIdes = true;
        } else {
            std::string_view value;
            if (name.size() < argument.size())
                value = argument.substr(name.size() + 1);
            else if (index + 1 < arguments.size())
                value = arguments[index + taken++];
            else
                throw ETargetOptionError(std::string(name) + " needs a value");
            (ide ? ReadIdes : ReadPlatforms)(value, options);
        }
        // The index stays put, since the next word moves into the gap.
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(index),
                        arguments.begin() + static_cast<std::ptrdiff_t>(index + taken));
    }
    if (options.AllIdes && !options.CompilerNumbers.empty())
        throw ETargetOptionError("--all and --ide do not go together");
    return options;
}
