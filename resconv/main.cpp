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

namespace {

enum class TExitStatus {
    Done = 0,
    RunEnded = 1,           // an error ended the run, or the table file named is missing
    SomethingPassedOver = 2 // a source or folder had an error; the walk went on
};

int Ending(TExitStatus status) {
    return static_cast<int>(status);
}

} // namespace

int ConvertResources(int argc, char** argv) {
    const TConverterCall call = ReadConverterCall(argc, argv);
    if (call.Answered)
        return Ending(TExitStatus::Done);
    // Without a table file the usage line is the answer; a table file named
    // that is not there is a failure that a build script must see.
    if (!call.TableFile || !FileExists(*call.TableFile)) {
        std::cout << call.UsageLine << '\n';
        return Ending(call.TableFile ? TExitStatus::RunEnded : TExitStatus::Done);
    }
    try {
        const TCodePageTable codePages(*call.TableFile);
        TResourceConverter converter(codePages, DisplayPath(*call.TableFile), std::cout, std::cerr);
        const std::string folder = GetCurrentFolder();
        converter.ConvertFolder(folder, call.Language);
        converter.ReportLinesNotTaken(folder);
        return Ending(converter.HadErrors() ? TExitStatus::SomethingPassedOver : TExitStatus::Done);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << ErrorKind(error) << ": " << error.what() << '\n';
        return Ending(TExitStatus::RunEnded);
    }
}
