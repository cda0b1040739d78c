// resconv: converts the language resource sources (".tbc") below the current
// folder into XML resource files in UTF-8.
//   resconv table-file [language]

#include "resconv/codepagetable.h"
#include "resconv/command_line.h"
#include "resconv/converter.h"
#include "resconv/errorkind.h"
#include "util/fs.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    const TConverterCall call = ReadConverterCall(argc, argv);
    if (call.Answered)
        return 0;
    if (call.TableFile.empty() || !FileExists(call.TableFile)) {
        std::cout << call.UsageLine << '\n';
        return 0;
    }
    try {
        const TCodePageTable codePages(call.TableFile);
        TResourceConverter converter(codePages, std::cout);
        converter.ConvertFolder(GetCurrentFolder(), call.Language);
        return 0;
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << ErrorKind(error) << ": " << error.what() << '\n';
        return 1;
    }
}
