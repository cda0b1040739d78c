// Loads a package as a program in the IDE's folder does, with Windows' own
// loader: LoadLibraryExW with the standard search of its imports (the
// program's folder, the system folder, the Windows folder, the PATH).
// Prints "loaded", or the failure and Windows' error code; exit status 0 or 1.

#include <windows.h>

#include <cwchar>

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
    FreeLibrary(module);
    return 0;
}
