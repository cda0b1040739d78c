/*
 * Gives std::cout and std::cerr buffers that gather text and send it to the Windows standard
 * handles, as wide characters to a console and as converted bytes to a file or pipe.
 * WriteStandardLine takes a shorter way: it skips those buffers and hands its line directly to
 * WriteText. Both ways ask for the standard handle at each write, so handles set by
 * ConnectStandardStreams take effect at once.
 */
#include "util/console_streams.h"

#include "util/wide.h"

#include <iostream>
#include <streambuf>
#include <string>
#include <windows.h>

namespace {

bool LastWasCr(const std::string& bytes) {
    return !bytes.empty() && bytes.back() == '\r';
}

std::string WithCrLf(const std::string& text) {
    std::string bytes;
    for (const char c : text) {
        // A line end that already has its CR is left alone, so both "a\n" and "a\r\n" come out as
        // "a\r\n".
        if (c == '\n' && !LastWasCr(bytes))
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// A console gets the text as its characters; a file or pipe gets the bytes.
void WriteText(HANDLE handle, const std::string& text, TRedirectedText redirected) {
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Utf16(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // The code page conversion comes first, and the CR bytes are then added to its result.
    const std::string bytes =
        WithCrLf(redirected == TRedirectedText::Utf8 ? text : Utf8ToCodePage(text, CP_OEMCP));
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

DWORD HandleId(TStandardStream stream) {
    return stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool Usable(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The stream's handle, or the other stream's when it has none; null when
// neither has one.
HANDLE StreamHandle(TStandardStream stream) {
    const HANDLE own = GetStdHandle(HandleId(stream));
    if (Usable(own))
        return own;
    const TStandardStream other =
        stream == TStandardStream::Output ? TStandardStream::Error : TStandardStream::Output;
    const HANDLE fallback = GetStdHandle(HandleId(other));
    return Usable(fallback) ? fallback : nullptr;
}

// Collects the stream's text and hands it on line by line (and at each
// flush), so that no letter is split between two writes.
class TStandardBuffer : public std::streambuf {
  public:
    // Calling rdbuf(this) installs this buffer and returns the former one, which is kept for the
    // destructor to put back.
    TStandardBuffer(std::ostream& stream, DWORD handleId, TRedirectedText redirected)
        : Stream(stream), HandleId(handleId), Redirected(redirected), Original(stream.rdbuf(this)) {
    }
    ~TStandardBuffer() override {
        // A last line without a line end is still pending here and would be lost without this
        // flush.
        sync();
        Stream.rdbuf(Original);
    }
    TStandardBuffer(const TStandardBuffer&) = delete;
    TStandardBuffer& operator=(const TStandardBuffer&) = delete;

  protected:
    // No put area is ever set, so single characters put into the stream arrive here one by one.
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        Pending += traits_type::to_char_type(c);
        if (c == '\n')
            sync();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        // Text without a line end waits: "ab" is only stored, and a following "c\n" sends "abc\n"
        // in one write.
        Pending.append(text, static_cast<std::size_t>(count));
        if (Pending.find('\n') != std::string::npos)
            sync();
        return count;
    }
    int sync() override {
        if (!Pending.empty())
            Write(Pending);
        // Cleared even when there was no handle to write to, so undeliverable text does not pile
        // up.
        Pending.clear();
        return 0;
    }

  private:
    void Write(const std::string& text) const {
        const HANDLE handle = GetStdHandle(HandleId);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            WriteText(handle, text, Redirected);
    }

    std::ostream& Stream;
    const DWORD HandleId;
    const TRedirectedText Redirected;
    std::streambuf* const Original;
    std::string Pending;
};

} // namespace

void RouteStandardStreams(TRedirectedText redirected) {
    // Being static, the buffers are made at the first call and last until the program exits; the
    // encoding given in a later call has no effect.
    static TStandardBuffer output(std::cout, STD_OUTPUT_HANDLE, redirected);
    static TStandardBuffer error(std::cerr, STD_ERROR_HANDLE, redirected);
}

std::string ConsoleOutputText(std::string_view bytes) {
    return CodePageToUtf8(bytes, CP_OEMCP);
}

void WriteStandardLine(TStandardStream stream, std::string_view line) {
    if (const HANDLE handle = StreamHandle(stream))
        WriteText(handle, std::string(line) + "\n", TRedirectedText::Utf8);
}

bool ConnectStandardStreams() {
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    // The console gives an attached window program no standard handles of its own.
    for (const TStandardStream stream : {TStandardStream::Output, TStandardStream::Error})
        if (attached && !Usable(GetStdHandle(HandleId(stream))))
            SetStdHandle(HandleId(stream), CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                       OPEN_EXISTING, 0, nullptr));
    // Asking for the output is enough, since StreamHandle falls back to the error stream.
    return StreamHandle(TStandardStream::Output) != nullptr;
}
