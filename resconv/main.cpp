// resconv: converts the language resource sources (".tbc") below the current
// folder into XML resource files in UTF-8.
//   resconv table-file [language]

#include "resconv/codepagetable.h"
#include "resconv/converter.h"
#include "resconv/errorkind.h"
#include "resconv/fsys.h"

#include <exception>
#include <iostream>

namespace {

void ShowUsage() {
    std::cout << "Usage: resconv.exe codepages.txt\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !FileExists(argv[1])) {
        ShowUsage();
        return 0;
    }
    try {
        const TCodePageTable codePages(argv[1]);
        TResourceConverter converter(codePages, std::cout);
        converter.ConvertFolder(CurrentFolder(), argc > 2 ? argv[2] : "");
        return 0;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << ErrorKind(error) << ": " << error.what() << '\n';
        return 1;
    }
}
