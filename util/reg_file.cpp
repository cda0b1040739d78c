/*
 * Turns registry export text into keys and values in memory and back. Parse decodes the bytes to
 * UTF-8 and hands them to TParser, which fills a TRegFile line by line through AddKey and
 * PutValue; Format writes the result out in the same order. Keys and values live in vectors that
 * keep file order, while maps from lower-case names to vector positions serve the lookups.
 * Whatever adds, removes or moves an element must therefore bring the matching map up to date in
 * the same call.
 */
#include "util/reg_file.h"

#include "util/errors.h"
#include "util/text.h"

#include <algorithm>
#include <cstdio>

namespace {

const std::string_view Header = "Windows Registry Editor Version 5.00";

// Picks the length by the size of c and spreads its bits, six to each trailing byte. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16LE bytes (an odd last byte ignored) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    const auto unit = [&](std::size_t i) {
        // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended and
        // spilling ones into the other half of the unit.
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t u = unit(i);
        // The test of i + 1 comes before unit(i + 1), so a high surrogate at the very end reads
        // nothing past the bytes.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) < 0xE000) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra ++i then steps over the low half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

// Gives 0 to 15 for a digit in either letter case, and -1 for any other character, which callers
// test for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads one line after the other and reports errors with the line's number.
class TParser {
  public:
    // Lines, RootName and SourceName are views, so the texts behind them must outlive the parser.
    TParser(std::string_view text, std::string_view rootName, std::string_view sourceName)
        : Lines(SplitLineViews(text)), RootName(rootName), SourceName(sourceName) {}

    TRegFile Run() {
        TRegFile file;
        // Comment lines are skipped as well, so they may stand before the header; they are not
        // stored, and a rewrite drops them.
        SkipBlankLines();
        if (AtEnd() || TrimRight(Lines[Index]) != Header)
            Fail("the file does not begin with \"" + std::string(Header) + "\"");
        ++Index;
        // Points into the file's vector of keys, which may move when it grows. It stays valid
        // because each AddKey here sets it anew.
        TRegFileKey* key = nullptr;
        // Value may advance Index over the continuation lines of hex data; the loop's ++Index then
        // steps past the last of them. After SkipBlankLines the line holds some text, so front()
        // below has a character to read.
        for (SkipBlankLines(); !AtEnd(); ++Index, SkipBlankLines()) {
            const std::string_view line = TrimLeft(TrimRight(Lines[Index]));
            if (line.front() == '[') {
                // A key that appears twice in the file is continued, not replaced: AddKey returns
                // the one already there.
                key = &file.AddKey(KeyPath(line));
            } else if (line.front() == '"' || line.front() == '@') {
                if (!key)
                    Fail("a value stands before the first key");
                // For a name repeated within the key the later data wins, at the place of the
                // first.
                key->PutValue(Value(line));
            } else {
                Fail("unexpected text");
            }
        }
        return file;
    }

  private:
    std::vector<std::string_view> Lines;
    std::string_view RootName;
    std::string_view SourceName;
    std::size_t Index = 0;

    bool AtEnd() const { return Index >= Lines.size(); }

    void SkipBlankLines() {
        while (!AtEnd() && (TrimLeft(Lines[Index]).empty() || TrimLeft(Lines[Index])[0] == ';'))
            ++Index;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        // Index counts from 0 and the message from 1. For data continued over several lines the
        // number is that of the line reached so far.
        throw ERegistryError(std::string(SourceName) + ", line " + std::to_string(Index + 1) +
                             ": " + what);
    }

    std::string KeyPath(std::string_view line) const {
        // This also turns away a lone "[", so the line has at least two characters and size() - 2
        // below cannot wrap around.
        if (line.back() != ']')
            Fail("a key line must end in ']'");
        const std::string_view full = line.substr(1, line.size() - 2);
        if (!full.empty() && full.front() == '-')
            Fail("key deletions are not supported in the registry store");
        // The root key itself has the empty path. Past this test a text that starts with RootName
        // is longer than it, which makes the index RootName.size() below valid. The backslash
        // required there keeps out a key whose name merely begins like the root's.
        if (SameTextAscii(full, RootName))
            return {};
        if (!StartsWithTextAscii(full, RootName) || full[RootName.size()] != '\\')
            Fail("the key is not under " + std::string(RootName));
        return std::string(full.substr(RootName.size() + 1));
    }

    // A quoted text at the start of rest; rest is left after its closing quote.
    std::string Quoted(std::string_view& rest) const {
        std::string text;
        // Starts at 1 to pass over the opening quote, which the caller has already seen.
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '"') {
                rest.remove_prefix(i + 1);
                return text;
            }
            if (rest[i] == '\\') {
                // Moves on to the escaped character, which is then added below without its
                // backslash. An escaped quote therefore never reaches the test for the closing
                // one.
                if (++i == rest.size() || (rest[i] != '\\' && rest[i] != '"'))
                    Fail("a backslash in quotes must be followed by '\\' or '\"'");
            }
            text += rest[i];
        }
        Fail("a quoted text has no closing quote");
    }

    TRegFileValue Value(std::string_view line) {
        // Kind starts as String and Name as empty, so a quoted text needs no Kind set and "@" no
        // name. A name written as "" is thereby the default value too.
        TRegFileValue value;
        std::string_view rest = line;
        if (rest.front() == '@')
            rest.remove_prefix(1);
        else
            value.Name = Quoted(rest);
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=')
            Fail("'=' expected after the value name");
        rest = TrimLeft(rest.substr(1));
        if (!rest.empty() && rest.front() == '"') {
            value.Text = Quoted(rest);
            if (!TrimLeft(rest).empty())
                Fail("unexpected text after the string");
        } else if (StartsWithTextAscii(rest, "dword:")) {
            value.Kind = TRegValueKind::Dword;
            value.Dword = Dword(rest.substr(6));
        } else if (StartsWithTextAscii(rest, "hex")) {
            // Reads the continuation lines in before the kind is known, since both hex kinds keep
            // the whole raw text. rest still views the first line, where the prefix stands.
            value.Raw = HexText(rest);
            value.Kind = StartsWithTextAscii(rest, "hex(2):") ? TRegValueKind::ExpandString
                                                              : TRegValueKind::Foreign;
            if (value.Kind == TRegValueKind::ExpandString)
                value.Text = ExpandStringOf(value.Raw);
        } else if (rest == "-") {
            Fail("value deletions are not supported in the registry store");
        } else {
            Fail("unknown value data");
        }
        return value;
    }

    // With at most eight digits of four bits each, n cannot overflow. "2a" gives 2, then 2 << 4 |
    // 10 = 42.
    std::uint32_t Dword(std::string_view digits) const {
        if (digits.empty() || digits.size() > 8)
            Fail("a dword needs one to eight hex digits");
        std::uint32_t n = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                Fail("a dword needs one to eight hex digits");
            n = n << 4 | static_cast<std::uint32_t>(d);
        }
        return n;
    }

    // The hex data from first, with its continuation lines (each ended by a
    // backslash) joined by "\n"; Index is left on its last line.
    std::string HexText(std::string_view first) {
        // The backslashes stay in the text, so that it can be written back line for line.
        std::string raw(first);
        while (TrimRight(raw).ends_with('\\')) {
            if (++Index == Lines.size())
                Fail("the hex data continues past the end of the file");
            raw += '\n';
            raw += TrimRight(Lines[Index]);
        }
        return raw;
    }

    // Pairs up hex digits into bytes, with high holding the first digit of a pair or -1 between
    // pairs. "hex(2):41,00,42,00,00,00" gives the bytes of "AB" and a final null, which is cut off
    // below.
    std::string ExpandStringOf(std::string_view raw) const {
        std::string bytes;
        int high = -1;
        // Starts after the colon, as the 'e' and the '2' of the prefix would pass for hex digits.
        for (char c : raw.substr(raw.find(':') + 1)) {
            const int d = HexDigit(c);
            if (d >= 0 && high < 0) {
                high = d;
            } else if (d >= 0) {
                bytes += static_cast<char>(high << 4 | d);
                high = -1;
            } else if (high >= 0 || (c != ',' && c != '\\' && c != '\n' && c != ' ' && c != '\t')) {
                // Reached by a foreign character, and also by a separator that splits a pair, as
                // in "4,1".
                Fail("bad hex data");
            }
        }
        if (high >= 0)
            Fail("bad hex data");
        std::string text = Utf16LeToUtf8(bytes);
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }
};

std::string QuotedForFile(std::string_view text) {
    // Parsing goes line by line, so a line break inside quotes could not be read back. The
    // explicit length 3 brings the null character into the set; a plain literal would end before
    // it.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        throw ERegistryError("\"" + std::string(text) +
                             "\" cannot be stored in the registry file: it holds a line break "
                             "or a null character");
    // Escapes just the two characters that TParser::Quoted unescapes, so text written here reads
    // back the same.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string DataForFile(const TRegFileValue& value) {
    switch (value.Kind) {
    case TRegValueKind::String:
        return QuotedForFile(value.Text);
    case TRegValueKind::Dword: {
        char digits[9];
        // Eight digits and the closing null fill the nine bytes exactly; 42 becomes
        // "dword:0000002a".
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.Dword));
        return std::string("dword:") + digits;
    }
    case TRegValueKind::ExpandString:
    case TRegValueKind::Foreign:
        break;
    }
    // An ExpandString is written from Raw as well, so a change to its Text alone does not reach
    // the file. The "\n" that joined the lines on reading becomes CR LF again.
    std::string raw;
    for (char c : value.Raw)
        raw += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return raw;
}

// Notes the path and its ancestors as present. The walk up stops at the first
// ancestor noted before: its own ancestors are there already.
void NotePresent(std::unordered_set<std::string>& present, const std::string& lowerPath) {
    // For "a\b\c" this notes "a\b\c", then "a\b" and "a". It relies on each path in the set having
    // its ancestors there too.
    if (!present.insert(lowerPath).second)
        return;
    for (std::size_t end = lowerPath.rfind('\\'); end != std::string::npos && end > 0;
         end = lowerPath.rfind('\\', end - 1))
        if (!present.insert(lowerPath.substr(0, end)).second)
            return;
}

std::string DecodeFileBytes(std::string_view bytes) {
    // The byte-order mark decides the encoding and must go, or the first line would not equal the
    // header. Bytes without a mark are taken as UTF-8 and not checked.
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16LeToUtf8(bytes.substr(2));
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return std::string(bytes);
}

} // namespace

TRegFile TRegFile::Parse(std::string_view bytes, std::string_view rootName,
                         std::string_view sourceName) {
    // A named local, because the parser keeps views into it; the TRegFile that Run returns owns
    // copies.
    const std::string text = DecodeFileBytes(bytes);
    return TParser(text, rootName, sourceName).Run();
}

std::string TRegFile::Format(std::string_view rootName) const {
    std::string out = std::string(Header) + "\r\n\r\n";
    for (const TRegFileKey& key : Keys) {
        const std::string full =
            key.Path().empty() ? std::string(rootName) : std::string(rootName) + "\\" + key.Path();
        // Key paths stand unquoted between brackets and so do not pass through QuotedForFile; they
        // need this test of their own.
        if (full.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw ERegistryError("The key \"" + full + "\" cannot be stored in the registry file");
        out += "[" + full + "]\r\n";
        for (const TRegFileValue& value : key.Values())
            out += (value.Name.empty() ? std::string("@") : QuotedForFile(value.Name)) + "=" +
                   DataForFile(value) + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool TRegFile::KeyExists(std::string_view path) const {
    // The root exists even in an empty store. An ancestor that has no entry of its own also counts
    // here, though FindKey returns nullptr for it.
    return path.empty() || PresentPaths.contains(LowerCaseAscii(path));
}

const TRegFileKey* TRegFile::FindKey(std::string_view path) const {
    const auto found = KeyIndex.find(LowerCaseAscii(path));
    return found == KeyIndex.end() ? nullptr : &Keys[found->second];
}

TRegFileKey* TRegFile::FindKey(std::string_view path) {
    // The cast only takes back the const added by as_const, as this overload runs on a non-const
    // object.
    return const_cast<TRegFileKey*>(std::as_const(*this).FindKey(path));
}

TRegFileKey& TRegFile::AddKey(std::string_view path) {
    const std::string lowerPath = LowerCaseAscii(path);
    // Keys.size() is the position the new key gets from emplace_back below. The returned reference
    // holds until Keys next grows or loses an element.
    const auto [place, added] = KeyIndex.try_emplace(lowerPath, Keys.size());
    if (!added)
        return Keys[place->second];
    NotePresent(PresentPaths, lowerPath);
    return Keys.emplace_back(std::string(path));
}

bool TRegFile::EraseEmptyKey(std::string_view path) {
    const std::string lowerPath = LowerCaseAscii(path);
    const auto found = KeyIndex.find(lowerPath);
    // The closing backslash limits the search to true descendants: "a\bc" does not lie below
    // "a\b".
    const std::string below = lowerPath + "\\";
    const bool hasDescendant = std::ranges::any_of(
        KeyIndex, [&below](const auto& key) { return key.first.starts_with(below); });
    if (found == KeyIndex.end() || !Keys[found->second].Values().empty() || hasDescendant)
        return false;
    // Later keys move down by one, and some ancestors may have been present only through this key,
    // so neither index can be kept.
    Keys.erase(Keys.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Rare (a roll-back's): the indexes are made again.
    KeyIndex.clear();
    PresentPaths.clear();
    for (std::size_t index = 0; index < Keys.size(); ++index) {
        const std::string lower = LowerCaseAscii(Keys[index].Path());
        KeyIndex.emplace(lower, index);
        NotePresent(PresentPaths, lower);
    }
    return true;
}

const TRegFileValue* TRegFileKey::FindValue(std::string_view name) const {
    const auto found = EntryIndex.find(LowerCaseAscii(name));
    return found == EntryIndex.end() ? nullptr : &Entries[found->second];
}

void TRegFileKey::PutValue(TRegFileValue value) {
    // A new value will stand at Entries.size(), the position recorded before the push_back.
    const auto [place, added] = EntryIndex.try_emplace(LowerCaseAscii(value.Name), Entries.size());
    if (added) {
        Entries.push_back(std::move(value));
        return;
    }
    TRegFileValue& old = Entries[place->second];
    value.Name = std::move(old.Name); // the registry keeps a value's first spelling
    old = std::move(value);
}

bool TRegFileKey::EraseValue(std::string_view name) {
    const auto found = EntryIndex.find(LowerCaseAscii(name));
    if (found == EntryIndex.end())
        return false;
    // Copied first, since erasing the map entry ends the life of found.
    const std::size_t position = found->second;
    EntryIndex.erase(found);
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(position));
    // With a, b, c at 0, 1, 2, erasing b leaves c at 1, so positions above the gap drop by one.
    for (auto& [lowerName, index] : EntryIndex)
        if (index > position)
            --index;
    return true;
}

std::optional<std::size_t> TRegFileKey::PlaceOf(std::string_view name) const {
    const auto found = EntryIndex.find(LowerCaseAscii(name));
    if (found == EntryIndex.end())
        return std::nullopt;
    return found->second;
}

bool TRegFileKey::MoveValue(std::string_view name, std::size_t place) {
    const std::optional<std::size_t> from = PlaceOf(name);
    if (!from)
        return false;
    // The value was found, so Entries is not empty and size() - 1 does not wrap around.
    const std::size_t to = std::min(place, Entries.size() - 1);
    if (*from == to)
        return false;
    TRegFileValue value = std::move(Entries[*from]);
    Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(*from));
    // With one element taken out, to is at most the new size, so inserting at the end is valid and
    // the value lands exactly at to.
    Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(to), std::move(value));
    // Only positions between the two places shift. Moving d in a, b, c, d from 3 to 1 gives a, d,
    // b, c and renumbers 1 to 3.
    for (std::size_t index = std::min(*from, to); index <= std::max(*from, to); ++index)
        EntryIndex[LowerCaseAscii(Entries[index].Name)] = index;
    return true;
}
