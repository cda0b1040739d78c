// Folder names compared as Windows compares them. The same cases run in both
// builds: the Windows build asks the system, the native one keeps a table.

#include "util/folder_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TNamePair {
    std::string A;
    std::string B;
    bool Same;
};

const TNamePair NamePairs[] = {
    {"English", "ENGLISH", true},
    {"ελληνικά", "Ελληνικά", true},
    {"ελληνικά", "ΕΛΛΗΝΙΚΆ", true},
    {"Русский", "рУССКИЙ", true},
    {"Jürgen & Ωμέγα (開発) 100% 📦!^'", "JÜRGEN & ΩΜΈΓΑ (開発) 100% 📦!^'", true},
    {"Ελληνικά", "Ελληνικα", false}, // an accent is no letter case
    {"Español", "ESPAÑOL", true},
    {"Čeština", "ČEŠTINA", true},
    {"Հայերեն", "ՀԱՅԵՐԵՆ", true},
    {"ｆｕｌｌ", "ＦＵＬＬ", true},
    {"ÿ", "Ÿ", true}, // the pair lies in two blocks
    {"Straße", "STRASSE", false},
    {"Straße", "STRAẞE", false}, // no simple pair: the capital's lower case is "ß", not the reverse
    {"ς", "Σ", false},           // the final sigma's upper case does not map back
    {"σ", "Σ", true},
    {"ı", "I", false},
    {"i", "İ", false},
    {"µ", "Μ", false},
    {"ǅ", "Ǆ", false}, // a title-case letter is its own
    {"ǆ", "Ǆ", true},
    {"ᾳ", "ᾼ", true},
    {"𐐨", "𐐀", false}, // beyond U+FFFF: a surrogate pair keeps its case
    {"Greek", "Greek ", false},
    {"", "", true},
    {"a", "", false},
};

TEST(FolderNamesTest, LetterCaseAsWindowsComparesNames) {
    for (const TNamePair& pair : NamePairs) {
        EXPECT_EQ(SameFolderName(pair.A, pair.B), pair.Same) << pair.A << " / " << pair.B;
        EXPECT_EQ(SameFolderName(pair.B, pair.A), pair.Same) << pair.B << " / " << pair.A;
    }
}

} // namespace
