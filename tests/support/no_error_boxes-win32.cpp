// Linked into every test program of the Windows build: a test program that
// crashes must end, so that the test runner reports it, rather than wait on
// an error box that nobody is there to close.

#include <windows.h>

namespace {

const UINT ErrorBoxesOff =
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

} // namespace
