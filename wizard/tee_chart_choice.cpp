#include "wizard/tee_chart_choice.h"

#include "util/text.h"

namespace {

// Every occurrence of the word, letter case ignored, in one pass from the left.
void RemoveEvery(std::string& text, std::string_view word) {
    const std::string lowerWord = LowerCaseAscii(word);
    std::string lowerText = LowerCaseAscii(text);
    std::size_t at = 0;
    while ((at = lowerText.find(lowerWord, at)) != std::string::npos) {
        text.erase(at, word.size());
        lowerText.erase(at, word.size());
    }
}

} // namespace

TeeChartChoice TeeChartFromEntry(int index, std::string_view entry) {
    // Index 0 is "NotUse"; any other index, no selection included, uses TeeChart.
    TeeChartChoice choice;
    choice.UseTee = index != 0;
    choice.TeeAddOn = index > 1;
    if (choice.UseTee) {
        choice.TeeName = entry;
        RemoveEvery(choice.TeeName, " add-on");
        RemoveEvery(choice.TeeName, " built-in");
    }
    return choice;
}
