/*
 * Turns a recompile request into the batch text that builds one package: the platform's compiler,
 * the source's folder to change into, and options that follow the request's debug flag, search
 * paths and Tee name.
 */
#include "engine/compile_command.h"

#include "util/errors.h"
#include "util/path.h"

namespace {

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

// One search list serves as unit, include and resource path; empty when no
// path is set at all.
std::string SearchPathOptions(const RecompileRequest& request) {
    // An unset path still keeps its place in the list: "T", nothing and "M" give -U"T;;M", and the
    // same for -I and -R.
    if (request.TeePath.empty() && request.TabrixPath.empty() && request.MacroletPath.empty())
        return {};
    const std::string paths =
        Quoted(request.TeePath + ';' + request.TabrixPath + ';' + request.MacroletPath);
    return " -U" + paths + " -I" + paths + " -R" + paths;
}

} // namespace

std::string CompilerPath(const RecompileRequest& request) {
    static const char* const compilers[] = {"dcc32.exe", "dcc64.exe", "dccosx.exe"};
    // Checked before the index picks from the three names; index 1 gives "dcc64.exe".
    if (request.PlatformIndex < 0 || request.PlatformIndex > 2)
        throw Exception("No compiler for platform index " + std::to_string(request.PlatformIndex));
    return request.SysProps.RootDir + "\\Bin\\" + compilers[request.PlatformIndex];
}

std::string CompileCommandText(const RecompileRequest& request, const std::string& file) {
    std::string text = "cd /d " + Quoted(FolderPart(request.WorkDir + file)) + "\r\n";
    text += Quoted(CompilerPath(request));
    // The bare name is enough, because the "cd /d" line has already moved into its folder.
    text += ' ' + NamePart(file);
    text += " -B -M -Z";
    if (!request.DebugInfo)
        text += " -$D-";
    text += " -JPHNE -JL";
    text += " -NSSystem;Xml;Data;Web;Soap;FMX;FMXTee";
    text += SearchPathOptions(request);
    text += " -D" + request.TeeName;
    return text;
}
