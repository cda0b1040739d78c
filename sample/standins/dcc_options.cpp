/*
 * Turns the compiler's command line into DccOptions. Each argument that begins with '-' is matched
 * by prefix against a table, and what follows the prefix is its value; any other argument is the
 * package source. Lists add up over repeated options, while a repeated output folder replaces the
 * one before. Unknown options, a second source and a missing source raise EToolFatal.
 */
#include "sample/standins/dcc_options.h"

#include "sample/standins/tool_error.h"

#include <array>
#include <string_view>

namespace {

// NoEffect marks options that are accepted and then ignored, value included; an option missing
// from the table stops the run instead.
enum class OptionKind { NoEffect, UnitPath, Defines, BplOutput, DcpOutput };

struct KnownOption {
    std::string_view Prefix; // upper case; matched ignoring case
    OptionKind Kind;
};

// Longer prefixes first, so that -LE is not taken for -L and -NS not for -N.
constexpr std::array<KnownOption, 20> KnownOptions{{
    {"-LE", OptionKind::BplOutput}, {"-LN", OptionKind::DcpOutput}, {"-LU", OptionKind::NoEffect},
    {"-NS", OptionKind::NoEffect},  {"-N", OptionKind::NoEffect},   {"-U", OptionKind::UnitPath},
    {"-D", OptionKind::Defines},    {"-I", OptionKind::NoEffect},   {"-R", OptionKind::NoEffect},
    {"-O", OptionKind::NoEffect},   {"-E", OptionKind::NoEffect},   {"-$", OptionKind::NoEffect},
    {"-J", OptionKind::NoEffect},   {"-B", OptionKind::NoEffect},   {"-M", OptionKind::NoEffect},
    {"-Z", OptionKind::NoEffect},   {"-Q", OptionKind::NoEffect},   {"-H", OptionKind::NoEffect},
    {"-W", OptionKind::NoEffect},   {"-V", OptionKind::NoEffect},
}};

// Only as many characters as the prefix has are raised to upper case and compared, so "-uC:\lib"
// matches "-U" whatever follows. `upperPrefix` itself must be in upper case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view upperPrefix) {
    if (text.size() < upperPrefix.size())
        return false;
    std::string upper(text.substr(0, upperPrefix.size()));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return upper == upperPrefix;
}

// The list may stand in double quotes as the batch file writes it; empty
// places (two semicolons in a row) name no folder.
std::vector<std::string> SplitList(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (char c : value) {
        // Quotes are dropped wherever they stand and do not protect a semicolon: "a;;b" in quotes
        // gives a and b.
        if (c == '"')
            continue;
        if (c == ';') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no semicolon after it, so it is added here.
    if (!item.empty())
        items.push_back(item);
    return items;
}

const KnownOption& FindOption(const std::string& argument) {
    // The first match wins, which is why the table's order matters. The reference returned is to
    // an entry of the constant table and stays valid.
    for (const KnownOption& option : KnownOptions)
        if (StartsWithIgnoringCase(argument, option.Prefix))
            return option;
    throw EToolFatal("Unknown option '" + argument + "'");
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& items) {
    to.insert(to.end(), items.begin(), items.end());
}

} // namespace

DccOptions ParseDccCommandLine(const std::vector<std::string>& arguments) {
    DccOptions options;
    for (const std::string& argument : arguments) {
        if (argument.empty() || argument[0] != '-') {
            // A source already set means this is a second one; both are named in the error.
            if (!options.PackageSource.empty())
                throw EToolFatal("Only one package source can be compiled, got '" +
                                 options.PackageSource + "' and '" + argument + "'");
            options.PackageSource = argument;
            continue;
        }
        const KnownOption& option = FindOption(argument);
        // A view into the argument, without a copy: "-LEout" leaves "out". The output folders are
        // copied into strings below, as the options outlive this view.
        std::string_view value = std::string_view(argument).substr(option.Prefix.size());
        switch (option.Kind) {
        case OptionKind::UnitPath:
            Append(options.UnitPath, SplitList(value));
            break;
        case OptionKind::Defines:
            Append(options.Defines, SplitList(value));
            break;
        case OptionKind::BplOutput:
            options.BplOutputFolder = std::string(value);
            break;
        case OptionKind::DcpOutput:
            options.DcpOutputFolder = std::string(value);
            break;
        case OptionKind::NoEffect:
            break;
        }
    }
    // Checked only after all arguments, since the source may stand before, between or after the
    // options.
    if (options.PackageSource.empty())
        throw EToolFatal("No package source given");
    return options;
}
