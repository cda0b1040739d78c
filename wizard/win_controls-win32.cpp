/*
 * Builds fixed-size windows from a layout table in 96 dpi pixels and lays them out again when the
 * DPI changes. CreateForm makes the window, asks for its DPI, creates the controls unscaled and
 * then lets PlaceControls give them their scaled places and fonts; ApplyDpiChange calls
 * PlaceControls again with the new DPI. Controls are found by their Id, so the Ids within a layout
 * must differ. Scaling starts from the layout each time, so rounding does not add up over several
 * DPI changes.
 */
#include "wizard/win_controls.h"

#include "util/wide.h"

#include <map>
#include <tuple>

namespace {

// Without WS_VISIBLE the window stays hidden until it is shown, and without WS_THICKFRAME the user
// cannot resize it.
const DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A drop-down list's window height includes its opened list.
const int DropDownHeight = 200;

// A function of user32 that older Windows lacks, or null there.
template <typename Function> Function UserFunction(const char* name) {
    // Looked up at run time because a direct import of a missing function would keep the program
    // from starting on older Windows.
    const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

bool IsGroupBox(const TControlLayout& control) {
    // The button type is a number in the low bits, not a set of flags: BS_GROUPBOX (7) shares a
    // bit with BS_DEFPUSHBUTTON (1), so the masked value is compared whole. The class name must be
    // in capitals in the layout to match.
    return std::string(control.Class) == "BUTTON" && (control.Style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsDropDownList(const TControlLayout& control) {
    return std::string(control.Class) == "COMBOBOX";
}

// The closed box of a drop-down list is as high as its font makes it; its
// selection field is made as high as the layout wants the box. The box is
// higher than its field by its frame, which is measured: the field set to
// the height first shows how much higher.
void SetClosedHeight(HWND list, int height) {
    ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    // For a wanted height of 21, a field of 21 may give a box of 27, so the frame takes 6. The
    // second message then sets 2 * 21 - 27 = 15, and 15 + 6 is 21.
    RECT rect{};
    ::GetWindowRect(list, &rect);
    ::SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   2 * height - (rect.bottom - rect.top));
}

void SetClientSize(HWND window, int clientWidth, int clientHeight) {
    // The frame as the system draws it at the window's DPI.
    RECT outer{};
    RECT client{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    // A client rectangle starts at 0, so its right is its width. An outer width of 406 around a
    // client width of 400 leaves a frame of 6; a wanted 500 gives 506.
    const int width = outer.right - outer.left - client.right + clientWidth;
    const int height = outer.bottom - outer.top - client.bottom + clientHeight;
    ::SetWindowPos(window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnScreen(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    // The measures are those of the primary monitor. The window must have its final size by now.
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) / 2;
    ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places are still unscaled here; PlaceControls corrects them. For a child window the menu
// parameter carries the Id, by which GetDlgItem finds it later. Creation order is also the order
// in which Tab visits the controls.
void CreateControls(HWND window, const TFormLayout& layout) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
    for (const TControlLayout& control : layout.Controls) {
        // Wine's themed group box cuts the last pixel column off its caption
        // ("do" is drawn as "dc"); a trailing blank is drawn as nothing.
        const std::string text = control.Text + std::string(IsGroupBox(control) ? " " : "");
        // The sunken edge is an extended style, which the layout's Style cannot hold.
        const DWORD exStyle = std::string(control.Class) == "EDIT" ? WS_EX_CLIENTEDGE : 0;
        ::CreateWindowExW(
            exStyle, Utf16(control.Class).c_str(), Utf16(text).c_str(),
            WS_CHILD | WS_VISIBLE | control.Style, control.Place.Left, control.Place.Top,
            control.Place.Width, IsDropDownList(control) ? DropDownHeight : control.Place.Height,
            window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.Id)), instance, nullptr);
    }
}

bool IsPushButton(HWND control) {
    // The control itself is asked, and both codes count, because a button can change between
    // default and plain as the focus moves.
    return (::SendMessageW(control, WM_GETDLGCODE, 0, 0) &
            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

} // namespace

int ScaleToDpi(int pixels, UINT dpi) {
    // MulDiv rounds to the nearest: 75 pixels at 120 dpi are 93.75 and become 94.
    return ::MulDiv(pixels, static_cast<int>(dpi), LayoutDpi);
}

TPlace ScaleToDpi(const TPlace& place, UINT dpi) {
    // Each number is rounded by itself, so edges can differ by a pixel: at 120 dpi a left of 10
    // and a width of 10 become 13 + 13 = 26, while 20 becomes 25.
    return {ScaleToDpi(place.Left, dpi), ScaleToDpi(place.Top, dpi), ScaleToDpi(place.Width, dpi),
            ScaleToDpi(place.Height, dpi)};
}

UINT WindowDpi(HWND window) {
    // Static, so the lookup happens once, at the first call.
    static const auto getDpiForWindow = UserFunction<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow)
        return getDpiForWindow(window);
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

int SystemMetricForDpi(int index, UINT dpi) {
    static const auto getSystemMetricsForDpi =
        UserFunction<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return getSystemMetricsForDpi ? getSystemMetricsForDpi(index, dpi) : ::GetSystemMetrics(index);
}

HFONT UiFont(const char* face, int points, UINT dpi, bool bold) {
    static std::map<std::tuple<std::string, int, UINT, bool>, HFONT> fonts;
    // A new key starts with a null font, which is then created. The handles are shared by all
    // users of the same key, so no caller may delete one. A failed creation leaves null and is
    // tried again at the next call. The height is negative to mean character height: 8 points at
    // 96 dpi give -11.
    HFONT& font = fonts[{face, points, dpi, bold}];
    if (!font)
        font = ::CreateFontW(-::MulDiv(points, static_cast<int>(dpi), 72), 0, 0, 0,
                             bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Utf16(face).c_str());
    return font;
}

void RegisterFormClass(HINSTANCE instance, const char* className, WNDPROC proc) {
    // Kept in a variable because the class structure points into it until the registration is
    // done.
    const std::wstring name = Utf16(className);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    wc.hIcon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));     // IDI_APPLICATION
    // A system colour given as a brush is its index plus one, so that index 0 differs from no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
}

HWND CreateForm(HINSTANCE instance, const char* className, const char* caption,
                const TFormLayout& layout, void* self) {
    // Made at the layout's size first: only the window knows its DPI.
    const HWND window = ::CreateWindowExW(0, Utf16(className).c_str(), Utf16(caption).c_str(),
                                          FormStyle, 0, 0, layout.ClientWidth, layout.ClientHeight,
                                          nullptr, nullptr, instance, self);
    const UINT dpi = WindowDpi(window);
    CreateControls(window, layout);
    // Sizing comes before centring, which measures the finished window.
    SetClientSize(window, ScaleToDpi(layout.ClientWidth, dpi),
                  ScaleToDpi(layout.ClientHeight, dpi));
    PlaceControls(window, layout, dpi);
    CentreOnScreen(window);
    return window;
}

void PlaceControls(HWND window, const TFormLayout& layout, UINT dpi) {
    for (const TControlLayout& control : layout.Controls) {
        const HWND handle = ::GetDlgItem(window, control.Id);
        const TPlace place = ScaleToDpi(control.Place, dpi);
        // The font is set before SetClosedHeight measures the list, since the closed box depends
        // on it. Moves do not repaint; one redraw at the end covers the whole window.
        const HFONT font = UiFont(control.Font.Face, control.Font.Points, dpi, control.Font.Bold);
        ::SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const bool isList = IsDropDownList(control);
        ::MoveWindow(handle, place.Left, place.Top, place.Width,
                     isList ? ScaleToDpi(DropDownHeight, dpi) : place.Height, FALSE);
        if (isList)
            SetClosedHeight(handle, place.Height);
    }
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

UINT ApplyDpiChange(HWND window, const TFormLayout& layout, WPARAM wParam, LPARAM lParam) {
    const UINT dpi = HIWORD(wParam);
    // The suggested rectangle is already sized for the new DPI, so the frame is not measured again
    // here.
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls(window, layout, dpi);
    return dpi;
}

void SetClientHeight(HWND window, int clientHeight) {
    RECT client{};
    ::GetClientRect(window, &client);
    SetClientSize(window, client.right, clientHeight);
}

std::string WindowText(HWND window) {
    // One more character for the terminating null. The reported length can exceed the real one, so
    // the text is cut to what was copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

bool HandleDialogKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int defaultId,
                      LRESULT& result) {
    const HWND focus = ::GetFocus();
    if (message == DM_GETDEFID) {
        // Just direct children of the window count; with the focus elsewhere or on another kind of
        // control, defaultId is the answer.
        const bool onButton = focus && ::GetParent(focus) == window && IsPushButton(focus);
        result = MAKELRESULT(onButton ? ::GetDlgCtrlID(focus) : defaultId, DC_HASDEFID);
        return true;
    }
    if (message == WM_NEXTDLGCTL) {
        // lParam set: wParam is the control to focus; else wParam says backwards.
        const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : ::GetNextDlgTabItem(window, focus, wParam != 0);
        if (next)
            ::SetFocus(next);
        result = 0;
        return true;
    }
    return false;
}
