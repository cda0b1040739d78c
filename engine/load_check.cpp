#include "engine/load_check.h"

#include "engine/local_date_time.h"
#include "engine/run_checks.h"
#include "engine/run_log.h"
#include "engine/windows_api_sets.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/fs_checks.h"
#include "util/path.h"
#include "util/pe_image.h"
#include "util/registry.h"
#include "util/text.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

// --- Where the IDE looks ---

// The known DLLs, which Windows maps from its own copies whatever the
// folders hold, and the API sets Windows defines, which name no file at all.
bool IsWindowsOwnModule(const std::string& name) {
    static const std::set<std::string> known{
        "advapi32.dll", "clbcatq.dll",    "combase.dll",  "comdlg32.dll", "coml2.dll",
        "difxapi.dll",  "gdi32.dll",      "gdiplus.dll",  "imagehlp.dll", "imm32.dll",
        "kernel32.dll", "kernelbase.dll", "msctf.dll",    "msvcrt.dll",   "normaliz.dll",
        "nsi.dll",      "ntdll.dll",      "ole32.dll",    "oleaut32.dll", "psapi.dll",
        "rpcrt4.dll",   "sechost.dll",    "setupapi.dll", "shcore.dll",   "shell32.dll",
        "shlwapi.dll",  "user32.dll",     "wldap32.dll",  "wow64.dll",    "wow64win.dll",
        "ws2_32.dll"};
    const std::string lower = LowerCaseAscii(name);
    return known.contains(lower) || IsWindowsApiSet(lower);
}

bool IsPathName(const std::string& name) {
    return SameTextAscii(name, "PATH");
}

// The IDE's "PATH" override and the key it stands under, if it has one.
struct PathOverride {
    std::string Key;
    TSettingValue Value;
};

std::optional<PathOverride> IdePathOverride(const Trw_SysCompilerProps& ide, bool x64,
                                            const TIdeSettingsReader& read) {
    if (ide.EnvironmentKey.empty())
        return std::nullopt;
    std::vector<std::string> keys{ide.EnvironmentKey};
    if (x64)
        keys.insert(keys.begin(), ide.EnvironmentKey + " x64");
    for (const std::string& key : keys) {
        TSettingValue value = read.UserValue(key, "PATH");
        if (value.Present && !(value.IsText && value.Text.empty()))
            return PathOverride{key, std::move(value)};
    }
    return std::nullopt;
}

// The PATH the IDE runs with, and the run log's line on where it came from.
std::string IdePath(const RecompileRequest& request, bool x64, const TLoadMachine& machine,
                    std::vector<std::string>& log) {
    const std::optional<PathOverride> own =
        IdePathOverride(request.SysProps, x64, machine.Settings);
    if (!own) {
        log.push_back("PATH: the inherited PATH (the IDE sets none of its own)");
        return machine.InheritedPath;
    }
    const std::string keyName = std::string(RootKeyName(TRootKey::CurrentUser)) + "\\" + own->Key;
    // $(PATH) is what the IDE inherits; its own variables are read where the override stands.
    TIdeSettingsReader read = machine.Settings;
    read.UserValue = [&](const std::string& key, const std::string& name) {
        return IsPathName(name) ? TSettingValue{} : machine.Settings.UserValue(key, name);
    };
    read.Environment = [&](const std::string& name) -> std::optional<std::string> {
        return IsPathName(name) ? std::optional(machine.InheritedPath)
                                : machine.Settings.Environment(name);
    };
    Trw_SysCompilerProps ide = request.SysProps;
    ide.EnvironmentKey = own->Key;
    const TExpansion expansion =
        own->Value.IsText
            ? ExpandIdeMacros(own->Value.Text, ide, x64 ? Platform::X64 : Platform::X32, read)
            : TExpansion{std::nullopt, "it is not a string value"};
    if (!expansion.Text) {
        log.push_back("Passed over the IDE's \"PATH\" = \"" + own->Value.Text + "\" of " + keyName +
                      ": " + expansion.Failure + "; the inherited PATH is used");
        return machine.InheritedPath;
    }
    log.push_back("PATH: the IDE's \"PATH\" = \"" + own->Value.Text + "\" of " + keyName);
    return *expansion.Text;
}

// The PATH's folders: entries separated by ';', blanks and quotes around them dropped.
std::vector<std::string> PathFolders(const std::string& path) {
    std::vector<std::string> folders;
    for (const std::string_view piece : SplitAt(path, ';')) {
        std::string entry(piece);
        std::erase(entry, '"');
        const std::size_t first = entry.find_first_not_of(" \t");
        if (first != std::string::npos)
            folders.push_back(entry.substr(first, entry.find_last_not_of(" \t") - first + 1));
    }
    return folders;
}

// --- Following the imports ---

bool SamePath(const std::string& a, const std::string& b) {
    return LowerCaseAscii(DisplayPath(a)) == LowerCaseAscii(DisplayPath(b));
}

std::string BitnessOf(std::uint16_t machine) {
    if (machine == PeMachineX86)
        return "a 32-bit module";
    if (machine == PeMachineX64)
        return "a 64-bit module";
    return "a module for " + PeMachineName(machine);
}

std::string FileFacts(const std::string& path) {
    const FileState state = ReadFileState(path);
    return DisplayPath(path) + ": " + LocalDateTimeText(FileWriteMoment(state.WriteTime)) + ", " +
           std::to_string(state.Size) + " bytes";
}

// Whether an import names a file by itself. A name with a folder part would
// be joined to the search folders as a path; no package imports one.
bool IsPlainModuleName(const std::string& name) {
    return name.find_first_of("\\/:*?\"<>|") == std::string::npos &&
           name.find_first_not_of('.') != std::string::npos;
}

// How an imported function is named where it is missing, as Windows names it:
// a Delphi function by its mangled name ("@System@Halt0$qqrv").
std::string EntryName(const TPeFunction& function) {
    if (function.Ordinal)
        return "the ordinal " + std::to_string(*function.Ordinal);
    return "the procedure entry point " + function.Name;
}

// A module file as the check read it, once for the whole check.
struct ModuleFile {
    std::string Path;
    std::string Unreadable; // why the file could not be read
    TPeRead Read;
};

// Where the search for a module name ended.
struct Resolution {
    const ModuleFile* Module = nullptr;       // what the loader takes (or fails on)
    std::string Role;                         // of the folder that holds it
    const ModuleFile* OtherMachine = nullptr; // the first module of another machine passed over
};

// The loader's search, shared by the packages of one check: each name is
// looked up, and each file read, once.
class ModuleSearch {
  public:
    explicit ModuleSearch(const TLoadContext& context)
        : Wanted(context.X64 ? PeMachineX64 : PeMachineX86), Context(context) {}

    // Only regular files of a module's size are read: a pipe would never end.
    const ModuleFile& Read(const std::string& path) {
        const auto [at, added] = Files.try_emplace(LowerCaseAscii(DisplayPath(path)));
        ModuleFile& file = at->second;
        if (added) {
            file.Path = path;
            try {
                file.Read = ReadPeImage(ReadRegularFileBytes(path, PeLargestModule));
            } catch (const EFileError& error) {
                file.Unreadable = error.Message();
            }
        }
        return file;
    }

    const Resolution& Find(const std::string& name) {
        const auto [at, added] = Found.try_emplace(LowerCaseAscii(name));
        Resolution& found = at->second;
        if (!added)
            return found;
        for (const TSearchFolder& folder : Context.Folders) {
            const std::string path = JoinPath(folder.Path, name);
            if (!FileExists(path))
                continue;
            const ModuleFile& file = Read(path);
            // The loader passes over a module built for another machine and looks on.
            if (file.Read.Image && file.Read.Image->Machine != Wanted) {
                if (!found.OtherMachine)
                    found.OtherMachine = &file;
                continue;
            }
            found.Module = &file;
            found.Role = folder.Role;
            break;
        }
        return found;
    }

    const std::uint16_t Wanted;

  private:
    const TLoadContext& Context;
    std::unordered_map<std::string, ModuleFile> Files; // by the path in lower case
    std::unordered_map<std::string, Resolution> Found; // by the name in lower case
};

// How many modules of a "needed by" chain the lines name before they skip
// to the package, and how many forwarders the check follows for one import.
constexpr std::size_t MostChainShown = 8;
constexpr int MostForwards = 32;

// Follows one package's imports, depth first without recursion, visiting
// each module once (once more where a module first met as delay-loaded is
// needed at the start); collects the pane's problem and warning lines.
class PackageWalk {
  public:
    PackageWalk(ModuleSearch& search, const TLoadContext& context,
                const std::vector<TDeliveredPackage>& library, const std::string& bplFolder,
                const std::function<void(const std::string&)>& log, const std::string& package)
        : Search(search), Library(library), BplFolder(bplFolder), Log(log),
          Prefix(package + " will not load in " + context.Ide + ": "),
          WarningPrefix(package + " loads in " + context.Ide + ", but a first call may fail: ") {}

    void Run(const std::string& bpl) {
        const ModuleFile& file = Search.Read(bpl);
        if (!Usable(file, NoNode, false, true))
            return;
        if (file.Read.Image->Machine != Search.Wanted) {
            Problem(false, DisplayPath(bpl) + " is " + BitnessOf(file.Read.Image->Machine) +
                               "; put " + BitnessOf(Search.Wanted) + " of that name in its place");
            return;
        }
        Nodes.push_back({NamePart(bpl), &file, NoNode, 0, false});
        Stack.push_back({0, 0});
        while (!Stack.empty()) {
            const auto [node, next] = Stack.back();
            const TPeImage& image = *Nodes[node].File->Read.Image;
            const std::size_t ordinary = image.Imports.size();
            if (next == ordinary + image.DelayImports.size()) {
                Stack.pop_back();
                continue;
            }
            ++Stack.back().Next;
            if (next < ordinary)
                Import(image.Imports[next], node, "", false);
            else
                Import(image.DelayImports[next - ordinary], node, ", loaded at its first call",
                       true);
        }
    }

    std::vector<std::string> Problems;
    std::vector<std::string> Warnings;

  private:
    static constexpr std::size_t NoNode = static_cast<std::size_t>(-1);

    // A module on the way from the package; Parent is the one that needs it.
    struct Node {
        std::string Name;
        const ModuleFile* File;
        std::size_t Parent;
        std::size_t Depth; // steps from the package, which is 0
        bool Delayed;      // loaded at a first call, itself or one that needs it
    };
    struct Visit {
        std::size_t Node;
        std::size_t Next; // the next import, the delay-loaded ones after the others
    };

    // `how` follows the chain in the run log's line; `delayLoad`: loaded at a first call.
    void Import(const TPeImport& import, std::size_t parent, const std::string& how,
                bool delayLoad) {
        const std::string& name = import.Module;
        const bool delayed = Nodes[parent].Delayed || delayLoad;
        const bool first = FirstTime(name, delayed);
        const std::string entry = "  " + name + NeededBy(parent) + how + ": ";
        if (!IsPlainModuleName(name)) {
            if (first) {
                Log(entry + "not a module name");
                Problem(delayed, "\"" + name + "\" is not a module name" + NeededBy(parent) +
                                     "; replace " + DisplayPath(Nodes[parent].File->Path));
            }
            return;
        }
        if (IsWindowsOwnModule(name)) {
            if (first)
                Log(entry + "Windows' own module");
            return;
        }
        const Resolution& found = Search.Find(name);
        if (!found.Module) {
            if (first) {
                Log(entry + "not found");
                Problem(delayed, NotFound(name, found.OtherMachine) + NeededBy(parent) + "; " +
                                     Remedy(name, found.OtherMachine));
            }
            return;
        }
        const ModuleFile& file = *found.Module;
        if (first)
            Log(entry + DisplayPath(file.Path) + " (" + found.Role + ")");
        if (const TDeliveredPackage* own = Delivered(name); own && !IsDelivered(*own, file.Path)) {
            // The copy the loader would find but for the old one.
            const std::string& delivered = own->SystemCopy.empty() ? own->Bpl : own->SystemCopy;
            if (first)
                Problem(delayed, DisplayPath(file.Path) + " would be loaded instead of " +
                                     DisplayPath(delivered) + " (" + FileFacts(file.Path) + "; " +
                                     FileFacts(delivered) + "); remove the old copy " +
                                     DisplayPath(file.Path));
            return;
        }
        const bool usable = Usable(file, parent, delayed, first);
        if (usable)
            CheckEntryPoints(import, file, parent, delayed);
        if (!usable || !first)
            return;
        Nodes.push_back({NamePart(file.Path), &file, parent, Nodes[parent].Depth + 1, delayed});
        Stack.push_back({Nodes.size() - 1, 0});
    }

    // Whether the walk goes on into the file: a DLL that could be read; else
    // the problem, where `report`.
    bool Usable(const ModuleFile& file, std::size_t parent, bool delayed, bool report) {
        if (!file.Unreadable.empty()) {
            if (report)
                Problem(delayed, file.Unreadable);
            return false;
        }
        if (!file.Read.Image || !file.Read.Image->IsDll) {
            if (report)
                Problem(delayed, DisplayPath(file.Path) + " is not a package: " +
                                     (file.Read.Image ? std::string("it is a program, not a DLL")
                                                      : file.Read.Problem) +
                                     NeededBy(parent) + "; replace it");
            return false;
        }
        return true;
    }

    // Each function the import takes must be exported by the module found
    // (forwarders followed); the line names the first that is not, as
    // Windows does, and counts the others.
    void CheckEntryPoints(const TPeImport& import, const ModuleFile& file, std::size_t parent,
                          bool delayed) {
        std::size_t missing = 0;
        std::string first;
        std::vector<std::string> forwardedTo;
        for (const TPeFunction& function : import.Functions) {
            std::string why;
            if (Locate(function, file, why, forwardedTo))
                continue;
            if (missing++ == 0)
                first = EntryName(function) + " could not be located in " + DisplayPath(file.Path) +
                        why;
        }
        const std::string importer = Nodes[parent].Name;
        const std::string exporter = NamePart(file.Path);
        if (missing > 0)
            Problem(delayed, first + NeededBy(parent) +
                                 (missing > 1 ? "; nor " + std::to_string(missing - 1) +
                                                    " more of its imports from " + exporter
                                              : "") +
                                 "; " + importer + " was built against another version of " +
                                 exporter + ": install the " + exporter +
                                 " it was built against, or rebuild " + importer);
        // The loader loads the modules that the exports used are forwarded to.
        for (const std::string& module : forwardedTo)
            Import({module, {}}, parent, ", forwarded from " + exporter, delayed);
    }

    // Whether the loader finds the function in the file's exports, following
    // forwarders; `why` says where a forwarded one is lost.
    bool Locate(const TPeFunction& function, const ModuleFile& file, std::string& why,
                std::vector<std::string>& forwardedTo) {
        const ModuleFile* in = &file;
        TPeFunction wanted = function;
        for (int forwards = 0;; ++forwards) {
            const TPeExports::Function* exported = FindPeExport(in->Read.Image->Exports, wanted);
            if (!exported) {
                if (forwards > 0)
                    why = ": it is forwarded to " + DisplayPath(in->Path) + ", which lacks it";
                return false;
            }
            if (exported->Forwarder.empty())
                return true;
            const std::string forwarded = " to \"" + exported->Forwarder + "\"";
            if (forwards == MostForwards) {
                why = ": it is forwarded in a loop (" + std::to_string(MostForwards) +
                      " times, the last time" + forwarded + ")";
                return false;
            }
            const std::optional<TPeForward> forward = ParsePeForwarder(exported->Forwarder);
            if (!forward || !IsPlainModuleName(forward->Module)) {
                why = ": it is forwarded" + forwarded + ", which names no module";
                return false;
            }
            if (IsWindowsOwnModule(forward->Module))
                return true;
            const Resolution& target = Search.Find(forward->Module);
            if (!target.Module || !target.Module->Read.Image || !target.Module->Read.Image->IsDll) {
                why = ": it is forwarded" + forwarded + ", and " + forward->Module +
                      (target.Module ? " is not a package" : " is not found");
                return false;
            }
            if (std::find(forwardedTo.begin(), forwardedTo.end(), forward->Module) ==
                forwardedTo.end())
                forwardedTo.push_back(forward->Module);
            in = target.Module;
            wanted = forward->Function;
        }
    }

    // True where the walk has not yet met the name, or met it only as
    // delay-loaded and now needs it at the start.
    bool FirstTime(const std::string& name, bool delayed) {
        const auto [at, added] = Seen.try_emplace(LowerCaseAscii(name), delayed);
        if (added)
            return true;
        if (at->second && !delayed) {
            at->second = false;
            return true;
        }
        return false;
    }

    std::string NotFound(const std::string& name, const ModuleFile* otherMachine) const {
        if (!otherMachine)
            return name + " not found";
        return name + " not found as " + BitnessOf(Search.Wanted) + ", only as " +
               BitnessOf(otherMachine->Read.Image->Machine) + " " +
               DisplayPath(otherMachine->Path) + ", which the loader passes over";
    }

    std::string Remedy(const std::string& name, const ModuleFile* otherMachine) {
        if (!BplFolder.empty()) {
            const std::string path = JoinPath(BplFolder, name);
            if (FileExists(path)) {
                const ModuleFile& file = Search.Read(path);
                if (file.Read.Image && file.Read.Image->Machine == Search.Wanted)
                    return "add " + DisplayPath(BplFolder) + " to the IDE's PATH";
            }
        }
        if (!otherMachine)
            return "install it, or add the folder that holds it to the IDE's PATH";
        return std::string("leave that one to the IDE it is built for, and install the ") +
               (Search.Wanted == PeMachineX64 ? "64-bit " : "32-bit ") + name +
               ", or add the folder that holds it to the IDE's PATH";
    }

    const TDeliveredPackage* Delivered(const std::string& name) const {
        for (const TDeliveredPackage& package : Library)
            if (SameTextAscii(NamePart(package.Bpl), name))
                return &package;
        return nullptr;
    }

    // Found as the delivered bytes: a delivered copy, or a file just like it.
    static bool IsDelivered(const TDeliveredPackage& package, const std::string& path) {
        if (SamePath(path, package.Bpl) ||
            (!package.SystemCopy.empty() && SamePath(path, package.SystemCopy)))
            return true;
        try {
            return ReadRegularFileBytes(path, PeLargestModule) ==
                   ReadRegularFileBytes(package.Bpl, PeLargestModule);
        } catch (const EFileError&) {
            return false;
        }
    }

    // " (needed by <module>, which <module> needs, ...)": the nearest few
    // modules and the package, so that a long chain costs a short line.
    std::string NeededBy(std::size_t node) const {
        if (node == NoNode)
            return {};
        std::string text = " (needed by " + Nodes[node].Name;
        std::size_t shown = 1;
        for (std::size_t at = Nodes[node].Parent; at != NoNode; at = Nodes[at].Parent) {
            if (shown++ == MostChainShown && Nodes[at].Parent != NoNode) {
                text += ", which " + std::to_string(Nodes[at].Depth) + " more modules need in turn";
                at = 0;
            }
            text += ", which " + Nodes[at].Name + " needs";
        }
        return text + ")";
    }

    // A problem fails the package; one met only through a delay-loaded
    // module is a warning, since the IDE loads the package all the same.
    void Problem(bool delayed, const std::string& what) {
        std::vector<std::string>& lines = delayed ? Warnings : Problems;
        lines.push_back((delayed ? WarningPrefix : Prefix) + what);
        Log(lines.back());
    }

    ModuleSearch& Search;
    const std::vector<TDeliveredPackage>& Library;
    const std::string& BplFolder;
    const std::function<void(const std::string&)>& Log;
    std::string Prefix;
    std::string WarningPrefix;
    std::vector<Node> Nodes;
    std::vector<Visit> Stack;
    std::unordered_map<std::string, bool> Seen; // by the name in lower case: only delay-loaded
};

} // namespace

TLoadMachine SystemLoadMachine(const std::string& systemFolder32) {
    return {systemFolder32, GetSystemFolder64(), GetWindowsFolder(), InheritedSearchPath(),
            SystemIdeSettings()};
}

TLoadContext IdeLoadContext(const RecompileRequest& request, bool x64,
                            const TLoadMachine& machine) {
    TLoadContext context;
    context.Ide = IdeName(request.CompilerTitle) + (x64 ? " (64-bit)" : "");
    context.X64 = x64;
    const std::string& root = request.SysProps.RootDir;
    context.Folders = {
        {root + (x64 ? "\\bin64" : "\\Bin"), "the IDE's program folder"},
        {x64 ? machine.SystemFolder64 : machine.SystemFolder32, "the system folder"},
        {machine.WindowsFolder, "the Windows folder"},
    };
    for (const std::string& folder : PathFolders(IdePath(request, x64, machine, context.LogLines)))
        context.Folders.push_back({folder, "the IDE's PATH"});
    return context;
}

TLoadVerdict CheckPackagesLoad(const std::vector<TDeliveredPackage>& packages,
                               const TLoadContext& context, const std::string& bplFolder,
                               const std::function<void(const std::string&)>& log) {
    TLoadVerdict verdict;
    verdict.Ide = context.Ide;
    log("Load check: will " + context.Ide + " load the packages? It looks for modules in:");
    for (const std::string& line : context.LogLines)
        log("  " + line);
    for (std::size_t i = 0; i < context.Folders.size(); ++i)
        log("  " + std::to_string(i + 1) + ". " + DisplayPath(context.Folders[i].Path) + " (" +
            context.Folders[i].Role + ")");
    ModuleSearch search(context);
    for (const TDeliveredPackage& package : packages) {
        const std::string name = NamePart(package.Bpl);
        log("Loading " + DisplayPath(package.Bpl) + ":");
        PackageWalk walk(search, context, packages, bplFolder, log, name);
        walk.Run(package.Bpl);
        ++verdict.Checked;
        verdict.Warnings.insert(verdict.Warnings.end(), walk.Warnings.begin(), walk.Warnings.end());
        if (walk.Problems.empty())
            continue;
        verdict.NotLoading.push_back(name);
        verdict.Problems.insert(verdict.Problems.end(), walk.Problems.begin(), walk.Problems.end());
    }
    return verdict;
}

std::optional<TLoadContext> PlanLoadContext(const TRunPlan& plan, const TLoadMachine& machine) {
    if (plan.Target() == Platform::OSX32)
        return std::nullopt;
    return IdeLoadContext(plan.Choice, plan.Target() == Platform::X64, machine);
}

std::vector<TDeliveredPackage> InstalledPackages(const TRunPlan& plan) {
    std::vector<TDeliveredPackage> packages;
    // Where a run delivers: the IDE's BPL folder, or the library folder only
    // when that could not be made. The library folder is the runs' work
    // area, not the IDE's: a failed run that was rolled back leaves its
    // compiled packages there, and they are not installed.
    const std::string& bplFolder = plan.PackageFolders.Folders.BplDir;
    const std::string deliveryFolder = IsDirectory(bplFolder) ? bplFolder : plan.LibraryFolder();
    for (const TRunStep& step : plan.Steps) {
        const auto* compile = std::get_if<TCompileStep>(&step);
        if (!compile || !plan.Builds(*compile))
            continue;
        const std::string bpl =
            JoinPath(deliveryFolder, NamePart(ChangeExtension(compile->File, ".bpl")));
        if (!FileExists(bpl))
            continue;
        const std::optional<std::string> copy = plan.SystemFolderTarget(*compile);
        packages.push_back({bpl, copy && FileExists(*copy) ? *copy : ""});
    }
    return packages;
}

std::optional<TLoadVerdict> CheckRunLoad(const TRunPlan& plan,
                                         const std::vector<TDeliveredPackage>& delivered,
                                         const TLoadMachine& machine, TRunEvents& events) {
    const std::optional<TLoadContext> context = PlanLoadContext(plan, machine);
    if (!context || delivered.empty())
        return std::nullopt;
    const std::string& workDir = plan.WorkDir();
    TLoadVerdict verdict =
        CheckPackagesLoad(delivered, *context, plan.PackageFolders.Folders.BplDir,
                          [&](const std::string& line) { WriteLog(workDir, line); });
    WriteLog(workDir, LoadSummaryLine(verdict));
    events.LoadChecked(verdict);
    return verdict;
}

TRunOutcome CheckInstalledPackages(const RecompileRequest& request, TRunEvents& events) {
    TRunOutcome outcome;
    try {
        const TRunPlan plan = MakeRunPlan(request);
        const std::optional<TLoadContext> context =
            PlanLoadContext(plan, SystemLoadMachine(request.SystemDir));
        const std::vector<TDeliveredPackage> installed = InstalledPackages(plan);
        if (!context || installed.empty()) {
            events.Line("Load check: no package of the library is installed in " +
                        DisplayPath(plan.PackageFolders.Folders.BplDir));
            outcome.Ending = TRunSomeFailed{};
            return outcome;
        }
        outcome.Load = CheckPackagesLoad(installed, *context, plan.PackageFolders.Folders.BplDir,
                                         [](const std::string&) {});
        events.LoadChecked(*outcome.Load);
        if (outcome.Load->Passed())
            outcome.Ending = TRunCompleted{};
        else
            outcome.Ending = TRunSomeFailed{};
    } catch (const Exception&) {
        outcome.Ending = EndingOf(std::current_exception());
    }
    return outcome;
}
