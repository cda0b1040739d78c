#include "engine/load_check.h"

#include "engine/local_date_time.h"
#include "engine/run_checks.h"
#include "engine/run_log.h"
#include "util/errors.h"
#include "util/filesets.h"
#include "util/fs.h"
#include "util/path.h"
#include "util/pe_image.h"
#include "util/registry.h"
#include "util/text.h"

#include <set>

namespace {

// --- Where the IDE looks ---

// The known DLLs, which Windows maps from its own copies whatever the
// folders hold, and the API sets, which name no file at all.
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
    return known.contains(lower) || lower.starts_with("api-ms-win-") ||
           lower.starts_with("ext-ms-");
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

struct Found {
    std::string Path;
    std::string Role;
};

// Follows one package's imports; collects the pane's problem lines.
class PackageWalk {
  public:
    PackageWalk(const TLoadContext& context, const std::vector<TDeliveredPackage>& library,
                const std::string& bplFolder, const std::function<void(const std::string&)>& log,
                const std::string& package)
        : Context(context), Library(library), BplFolder(bplFolder), Log(log),
          Prefix(package + " will not load in " + context.Ide + ": ") {}

    void Module(const std::string& path, const std::vector<std::string>& chain) {
        TPeRead read;
        try {
            read = ReadPeImage(ReadFileBytes(path));
        } catch (const EFileError& error) {
            Problem(error.Message());
            return;
        }
        if (!read.Image || !read.Image->IsDll) {
            Problem(DisplayPath(path) + " is not a package: " +
                    (read.Image ? std::string("it is a program, not a DLL") : read.Problem) +
                    NeededBy(chain) + "; replace it");
            return;
        }
        const std::uint16_t wanted = Context.X64 ? PeMachineX64 : PeMachineX86;
        if (read.Image->Machine != wanted) {
            Problem(DisplayPath(path) + " is " + BitnessOf(read.Image->Machine) + NeededBy(chain) +
                    "; put " + BitnessOf(wanted) + " of that name in its place");
            return;
        }
        std::vector<std::string> next = chain;
        next.push_back(NamePart(path));
        for (const std::string& name : read.Image->Imports)
            Import(name, next, "");
        for (const std::string& name : read.Image->DelayImports)
            Import(name, next, ", loaded at its first call");
    }

    std::vector<std::string> Problems;

  private:
    void Import(const std::string& name, const std::vector<std::string>& chain, const char* how) {
        if (!Seen.insert(LowerCaseAscii(name)).second)
            return;
        const std::string entry = "  " + name + NeededBy(chain) + how + ": ";
        if (IsWindowsOwnModule(name)) {
            Log(entry + "Windows' own module");
            return;
        }
        const std::optional<Found> found = Find(name);
        if (!found) {
            Log(entry + "not found");
            Problem(name + " not found" + NeededBy(chain) + "; " + Remedy(name));
            return;
        }
        Log(entry + DisplayPath(found->Path) + " (" + found->Role + ")");
        if (const TDeliveredPackage* own = Delivered(name);
            own && !IsDelivered(*own, found->Path)) {
            // The copy the loader would find but for the old one.
            const std::string& delivered = own->SystemCopy.empty() ? own->Bpl : own->SystemCopy;
            Problem(DisplayPath(found->Path) + " would be loaded instead of " +
                    DisplayPath(delivered) + " (" + FileFacts(found->Path) + "; " +
                    FileFacts(delivered) + "); remove the old copy " + DisplayPath(found->Path));
            return;
        }
        Module(found->Path, chain);
    }

    std::optional<Found> Find(const std::string& name) const {
        for (const TSearchFolder& folder : Context.Folders)
            if (const std::string path = JoinPath(folder.Path, name); FileExists(path))
                return Found{path, folder.Role};
        return std::nullopt;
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
            return ReadFileBytes(path) == ReadFileBytes(package.Bpl);
        } catch (const EFileError&) {
            return false;
        }
    }

    std::string Remedy(const std::string& name) const {
        if (!BplFolder.empty() && FileExists(JoinPath(BplFolder, name)))
            return "add " + DisplayPath(BplFolder) + " to the IDE's PATH";
        return "install it, or add the folder that holds it to the IDE's PATH";
    }

    static std::string NeededBy(const std::vector<std::string>& chain) {
        if (chain.empty())
            return {};
        std::string text = " (needed by " + chain.back();
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
            text += ", which " + *it + " needs";
        return text + ")";
    }

    void Problem(const std::string& what) {
        Problems.push_back(Prefix + what);
        Log(Problems.back());
    }

    const TLoadContext& Context;
    const std::vector<TDeliveredPackage>& Library;
    const std::string& BplFolder;
    const std::function<void(const std::string&)>& Log;
    std::string Prefix;
    std::set<std::string> Seen;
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
    for (const TDeliveredPackage& package : packages) {
        const std::string name = NamePart(package.Bpl);
        log("Loading " + DisplayPath(package.Bpl) + ":");
        PackageWalk walk(context, packages, bplFolder, log, name);
        walk.Module(package.Bpl, {});
        ++verdict.Checked;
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

namespace {

// The pane's lines of a check: each problem, then the summary.
void ShowVerdict(const TLoadVerdict& verdict, RecompileHost& host) {
    for (const std::string& problem : verdict.Problems)
        host.AddMessage(problem);
    host.AddMessage(LoadSummaryLine(verdict));
}

} // namespace

std::optional<TLoadVerdict> CheckRunLoad(const TRunPlan& plan,
                                         const std::vector<TDeliveredPackage>& delivered,
                                         const TLoadMachine& machine, RecompileHost& host) {
    const std::optional<TLoadContext> context = PlanLoadContext(plan, machine);
    if (!context || delivered.empty())
        return std::nullopt;
    const std::string& workDir = plan.WorkDir();
    TLoadVerdict verdict =
        CheckPackagesLoad(delivered, *context, plan.PackageFolders.Folders.BplDir,
                          [&](const std::string& line) { WriteLog(workDir, line); });
    WriteLog(workDir, LoadSummaryLine(verdict));
    ShowVerdict(verdict, host);
    return verdict;
}

TRunOutcome CheckInstalledPackages(const RecompileRequest& request, RecompileHost& host) {
    TRunOutcome outcome;
    try {
        const TRunPlan plan = MakeRunPlan(request);
        const std::optional<TLoadContext> context =
            PlanLoadContext(plan, SystemLoadMachine(request.SystemDir));
        const std::vector<TDeliveredPackage> installed = InstalledPackages(plan);
        if (!context || installed.empty()) {
            host.AddMessage("Load check: no package of the library is installed in " +
                            DisplayPath(plan.PackageFolders.Folders.BplDir));
            outcome.End = TRunEnd::SomeFailed;
            return outcome;
        }
        outcome.Load = CheckPackagesLoad(installed, *context, plan.PackageFolders.Folders.BplDir,
                                         [](const std::string&) {});
        ShowVerdict(*outcome.Load, host);
        outcome.End = outcome.Load->Passed() ? TRunEnd::Completed : TRunEnd::SomeFailed;
    } catch (const Exception&) {
        EndWithError(outcome, std::current_exception(), false);
    }
    return outcome;
}
