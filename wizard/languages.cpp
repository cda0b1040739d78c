/*
 * Offers the subfolders of "Res" as languages, in the order the folder listing gives them, with
 * "English" as the first choice.
 */
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/text.h"
#include "wizard/ide_catalogue.h"

#include <algorithm>

void FillLanguages(const std::string& workDir, std::vector<std::string>& items, int& itemIndex) {
    items.clear();
    for (const FolderEntry& entry : ListFolder(JoinPath(workDir, "Res"), "*.*"))
        if (entry.IsFolder)
            items.push_back(entry.Name);
    const auto english = std::find_if(items.begin(), items.end(), [](const std::string& item) {
        return SameTextAscii(item, "English");
    });
    // -1 means that no item is chosen, when there is no "English" folder.
    itemIndex = english == items.end() ? -1 : static_cast<int>(english - items.begin());
}
