// Stand-in for the library's resource compiler "RES\tbcc.exe": turns one XML
// resource input into a ".res" file beside it that holds the input as RCDATA.

#include "sample/standins/res_file.h"
#include "sample/standins/standin_main.h"
#include "sample/standins/tool_error.h"
#include "sample/standins/tool_paths.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadInput(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!fs::is_regular_file(path) || !in || !(bytes << in.rdbuf()))
        throw EToolFatal("cannot read the input file '" + PathText(path) + "'");
    return bytes.str();
}

// Enough of a check to refuse a file that is plainly not XML: after an optional
// UTF-8 byte order mark and white space, the text must begin with a tag.
void CheckLooksLikeXml(const std::string& bytes, const fs::path& path) {
    std::size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    start = bytes.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos || bytes[start] != '<')
        throw EToolFatal("'" + PathText(path) + "' is not an XML file");
}

std::string ResourceName(const fs::path& input) {
    std::string name = PathText(input.stem());
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return name;
}

void Compile(const fs::path& input) {
    std::string bytes = ReadInput(input);
    CheckLooksLikeXml(bytes, input);
    fs::path output = fs::path(input).replace_extension(".res");
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out || !(out << MakeRcDataResFile(ResourceName(input), bytes)) || !out.flush())
        throw EToolFatal("cannot write the output file '" + PathText(output) + "'");
    std::cout << PathText(input.filename()) << " -> " << PathText(output.filename()) << " ("
              << bytes.size() << " bytes of resource data)\n";
}

} // namespace

int StandInMain(int argc, char** argv) {
    std::cout << "Vantrel resource compiler (stand-in)\n";
    if (argc != 2) {
        std::cerr << "Usage: tbcc <resource input>.xml\n";
        return 2;
    }
    try {
        Compile(ToolPath(argv[1]));
        return 0;
    } catch (const std::exception& fatal) {
        std::cerr << "Fatal: " << fatal.what() << "\n";
        return 1;
    }
}
