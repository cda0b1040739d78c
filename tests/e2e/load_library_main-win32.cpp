// Loads a package as a program in the IDE's folder does, with Windows' own
// loader: LoadLibraryExW with the standard search of its imports (the
// program's folder, the system folder, the Windows folder, the PATH).
// Prints "loaded" and the file of each module the process then holds, one
// "module <path>" line each, or the failure and Windows' error code; exit
// status 0 or 1.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <vector>

namespace {

void PrintModules() {
    const HANDLE process = GetCurrentProcess();
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules.data(),
                            static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed))
        return;
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (const HMODULE module : modules) {
        wchar_t path[MAX_PATH * 4];
        if (GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path))) != 0)
            std::wprintf(L"module %ls\n", path);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputws(L"Usage: load_library PACKAGE\n", stderr);
        return 2;
    }
    // A missing module is this program's answer, not a box to click away.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(argv[1], nullptr, 0);
    if (!module) {
        std::wprintf(L"not loaded: error %lu\n", GetLastError());
        return 1;
    }
    std::wprintf(L"loaded\n");
    PrintModules();
    FreeLibrary(module);
    return 0;
}
