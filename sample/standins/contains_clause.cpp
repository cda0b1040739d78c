/*
 * Reads the contains and requires clauses and the library suffix out of a package source. For a
 * clause, ReadClause blanks the comments in a copy of the source, lets a Scanner move to the
 * keyword, and calls the given entry reader once per entry until the semicolon. Each call starts
 * again from the whole source, so the readers can be called in any order. ReadLibSuffix works on
 * the raw source instead, since its directive stands in braces and would be blanked as a comment.
 */
#include "sample/standins/contains_clause.h"

#include "sample/standins/tool_error.h"
#include "sample/standins/tool_paths.h"

#include <cctype>

namespace {

// The source with every comment replaced by spaces; line ends stay, so that
// positions keep their line numbers.
std::string BlankComments(std::string_view source) {
    std::string text(source);
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            inString = false; // Pascal strings end at the line end
            continue;
        }
        // A doubled quote inside a string flips the flag twice, so the string goes on. Comment
        // openers are looked for only outside strings, which keeps a brace in a file name from
        // blanking the source after it.
        if (text[i] == '\'')
            inString = !inString;
        if (inString)
            continue;
        std::string_view close;
        if (text[i] == '{')
            close = "}";
        else if (text.compare(i, 2, "(*") == 0)
            close = "*)";
        else if (text.compare(i, 2, "//") == 0)
            close = "\n";
        else
            continue;
        std::size_t end = text.find(close, i + 1);
        // An unclosed comment runs to the end of the text. For "//" the end is the line feed
        // itself, which is not part of the comment.
        end = end == std::string::npos ? text.size() : end + (close == "\n" ? 0 : close.size());
        for (std::size_t j = i; j < end; ++j)
            if (text[j] != '\n')
                text[j] = ' ';
        // The loop's own increment then lands on `end`: for "{a}b", `end` is 3, `i` becomes 2 and
        // the next character looked at is 'b'.
        i = end - 1;
    }
    return text;
}

// The dot belongs to a word, so a unit name such as "System.SysUtils" is read whole.
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// A position in the text that moves only forward, with the line it stands on. It keeps a
// reference, so the text must outlive the scanner.
class Scanner {
  public:
    explicit Scanner(const std::string& text) : text_(text) {}

    int Line() const { return line_; }
    bool AtEnd() { return SkipBlanks(), pos_ >= text_.size(); }
    char Peek() { return SkipBlanks(), pos_ < text_.size() ? text_[pos_] : '\0'; }
    // Does not count lines, so it is called after Peek or AtEnd has moved past the blanks and any
    // line feeds among them.
    void Skip() { ++pos_; }

    // Empty when the next character is not part of a word; only blanks are passed then, so the
    // caller can still read that character.
    std::string Word() {
        SkipBlanks();
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsIdentifierChar(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // A quoted string; empty when none stands here. Doubled quotes stand for one.
    std::string Quoted() {
        std::string value;
        if (Peek() != '\'')
            return value;
        // An unclosed string stops at the line feed and leaves it there, so that SkipBlanks counts
        // the line.
        for (++pos_; pos_ < text_.size() && text_[pos_] != '\n'; ++pos_) {
            if (text_[pos_] == '\'') {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                    value += '\'';
                    ++pos_;
                    continue;
                }
                ++pos_;
                break;
            }
            value += text_[pos_];
        }
        return value;
    }

    // Moves past the next word that equals `keyword` ignoring case, outside strings.
    bool SkipTo(std::string_view keyword) {
        while (!AtEnd()) {
            if (Peek() == '\'') {
                Quoted();
                continue;
            }
            if (!IsIdentifierChar(Peek())) {
                Skip();
                continue;
            }
            // Only the word read is lowered, so `keyword` must be given in lower case. Whole words
            // are compared, so "containsx" does not match "contains".
            if (AsciiLower(Word()) == keyword)
                return true;
        }
        return false;
    }

  private:
    // The one place where `line_` grows; whatever else moves the position must leave line feeds to
    // it.
    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

ContainedUnit ReadEntry(Scanner& scanner) {
    ContainedUnit unit;
    unit.Name = scanner.Word();
    // Taken before reading on, as the word after the name may stand on a later line.
    unit.Line = scanner.Line();
    if (unit.Name.empty())
        throw ESourceError(unit.Line, "a unit name is expected");
    // No word here means a plain entry: in "A, B" the comma follows the name and File stays empty,
    // while "A B" is refused because of "B".
    std::string keyword = scanner.Word();
    if (AsciiLower(keyword) == "in") {
        unit.File = scanner.Quoted();
        if (unit.File.empty())
            throw ESourceError(unit.Line, "a quoted file name is expected after 'in'");
    } else if (!keyword.empty())
        throw ESourceError(unit.Line, "unexpected '" + keyword + "'");
    return unit;
}

std::string ReadPackageName(Scanner& scanner) {
    std::string name = scanner.Word();
    if (name.empty())
        throw ESourceError(scanner.Line(), "a package name is expected");
    return name;
}

// The entries of the clause that `keyword` begins, up to its ';'; none when
// the source has no such clause.
template <typename Entry>
std::vector<Entry> ReadClause(std::string_view source, const std::string& keyword,
                              Entry (*readEntry)(Scanner&)) {
    std::string text = BlankComments(source);
    Scanner scanner(text);
    std::vector<Entry> entries;
    if (!scanner.SkipTo(keyword))
        return entries;
    while (true) {
        // An entry is read before each separator is looked at, so an empty clause or a comma right
        // before the semicolon is an error. At the end of the text Peek gives '\0', which is
        // neither separator and raises the error below.
        entries.push_back(readEntry(scanner));
        char separator = scanner.Peek();
        scanner.Skip();
        if (separator == ';')
            return entries;
        if (separator != ',')
            throw ESourceError(scanner.Line(), "',' or ';' expected in the " + keyword + " clause");
    }
}

} // namespace

std::vector<ContainedUnit> ReadContainsClause(std::string_view source) {
    return ReadClause(source, "contains", ReadEntry);
}

std::vector<std::string> ReadRequiresClause(std::string_view source) {
    return ReadClause(source, "requires", ReadPackageName);
}

std::string ReadLibSuffix(std::string_view source) {
    // The lowered copy serves only for finding; the suffix is cut from the source at the same
    // positions and so keeps its case.
    const std::string text = AsciiLower(source);
    const std::size_t directive = text.find("{$libsuffix");
    if (directive == std::string::npos)
        return {};
    const std::size_t open = text.find('\'', directive);
    const std::size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    const std::size_t end = text.find('}', directive);
    // Quotes past the closing brace belong to later text, not to this directive. In "{$LIBSUFFIX
    // '370'}" the quotes are at 12 and 16 and the brace at 17, so the three characters from 13 are
    // returned.
    if (close == std::string::npos || close > end)
        return {};
    return std::string(source.substr(open + 1, close - open - 1));
}
