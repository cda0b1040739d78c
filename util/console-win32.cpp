/*
 * Writes whole lines straight to the Windows standard handles. The handle is looked up anew for
 * each line, so one that ConnectStandardStreams stores in the process is found by later writes.
 * Connecting therefore has to come before the first line of a program that starts without handles.
 */
#include "util/console.h"

#include <windows.h>

#include <string>

namespace {

DWORD HandleId(TStandardStream stream) {
    return stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool Usable(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The stream's handle, or the other stream's when it has none; null when
// neither has one.
HANDLE StreamHandle(TStandardStream stream) {
    const HANDLE own = ::GetStdHandle(HandleId(stream));
    if (Usable(own))
        return own;
    const TStandardStream other =
        stream == TStandardStream::Output ? TStandardStream::Error : TStandardStream::Output;
    const HANDLE fallback = ::GetStdHandle(HandleId(other));
    return Usable(fallback) ? fallback : nullptr;
}

std::wstring Utf16FromUtf8(std::string_view text) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text returns early.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call only measures. With the size given explicitly, no terminating null is counted
    // or written.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

} // namespace

void WriteStandardLine(TStandardStream stream, std::string_view line) {
    const HANDLE handle = StreamHandle(stream);
    if (!handle)
        return;
    const std::string text = std::string(line) + "\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only for a console, which tells it from a file or pipe.
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Utf16FromUtf8(text);
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

bool ConnectStandardStreams() {
    // Attaching fails when the parent has no console or this process already has one; the handles
    // then stay as they are.
    const bool attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    // The console gives an attached window program no standard handles of its own.
    for (const TStandardStream stream : {TStandardStream::Output, TStandardStream::Error})
        if (attached && !Usable(::GetStdHandle(HandleId(stream))))
            ::SetStdHandle(HandleId(stream), ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                           FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, 0, nullptr));
    return StreamHandle(TStandardStream::Output) != nullptr;
}
