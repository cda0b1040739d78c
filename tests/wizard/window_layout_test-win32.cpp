// The wizard's two windows at the screen's DPI, made in this process so that
// their fonts can be measured. wizard_window_dpi.sh sets the prefix's
// "LogPixels" before the Wine server starts and names it in VR_TEST_DPI.

#include "wizard/main_form.h"
#include "wizard/main_form_ids.h"
#include "wizard/splash_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives 0 when the variable is not set or does not start with a number; the fixture takes 0 as the
// sign to skip.
UINT ConfiguredDpi() {
    const char* dpi = std::getenv("VR_TEST_DPI");
    return dpi ? static_cast<UINT>(std::strtoul(dpi, nullptr, 10)) : 0;
}

struct TForm {
    const char* Name;
    HWND Window;
    const TFormLayout& Layout;
};

RECT ClientRect(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

// GetWindowRect gives screen coordinates while the layout counts from the parent's client area.
// The mapping treats the rectangle as two points, hence the 2.
RECT PlaceInParent(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The button types are numbers within the mask and not separate flags, so they are compared whole.
// A group box is 7 and an automatic check box 3: testing for the bits of 3 would take the first
// for the second.
bool IsKind(const TControlLayout& control, const char* className, DWORD type) {
    return std::string(control.Class) == className && (control.Style & BS_TYPEMASK) == type;
}

// The control's text measured in the control's own font.
class TMeasure {
  public:
    // A DC fresh from GetDC has the system font, so the control's own font is selected before
    // anything is measured. Dc has to be declared before Old, since members are initialised in
    // that order and Old needs it. The font stays the control's and is not deleted here.
    explicit TMeasure(HWND control)
        : Control(control), Dc(::GetDC(control)),
          Old(::SelectObject(Dc,
                             reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)))) {}
    ~TMeasure() {
        ::SelectObject(Dc, Old);
        ::ReleaseDC(Control, Dc);
    }
    SIZE Line(const std::string& text) const {
        SIZE size{};
        ::GetTextExtentPoint32A(Dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    // The rectangle of the text wrapped at the width, as a label wraps it.
    RECT Wrapped(const std::string& text, int width) const {
        // DT_CALCRECT draws nothing but sets the rectangle to the size needed. The height grows
        // with the lines, and a single word wider than the given width pushes the right edge out,
        // so callers check both.
        RECT rect{0, 0, width, 0};
        ::DrawTextA(Dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        return rect;
    }
    TEXTMETRICA Metrics() const {
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(Dc, &metrics);
        return metrics;
    }

  private:
    HWND Control;
    HDC Dc;
    HGDIOBJ Old;
};

// A bitmap of the dialog colour to draw into, and its dark columns.
class TCanvas {
  public:
    // The negative height puts the top row first, and 32 bits a pixel leave no padding between
    // rows, so pixel x, y is Bits[y * Width + x].
    TCanvas(int width, int height) : Width(width), Height(height) {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        Dc = ::CreateCompatibleDC(nullptr);
        Bitmap = ::CreateDIBSection(Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits),
                                    nullptr, 0);
        Old = ::SelectObject(Dc, Bitmap);
        // A new bitmap is all zeros, which is black, and each column would count as dark without
        // this fill.
        RECT all{0, 0, width, height};
        ::FillRect(Dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    ~TCanvas() {
        ::SelectObject(Dc, Old);
        ::DeleteObject(Bitmap);
        ::DeleteDC(Dc);
    }
    HDC Dc;
    // Columns with a text-dark pixel in the top rows; frames are drawn lighter.
    int DarkColumns(int rows) {
        ::GdiFlush();
        int columns = 0;
        for (int x = 0; x < Width; ++x) {
            bool dark = false;
            for (int y = 0; y < rows && y < Height && !dark; ++y) {
                const DWORD pixel = Bits[y * Width + x];
                // Adds the three colour channels and asks for an average below 96. A grey of 95
                // gives 285, below 288, and is dark; a grey of 96 gives 288 and is not.
                dark = (pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF) < 3 * 96;
            }
            columns += dark ? 1 : 0;
        }
        return columns;
    }

  private:
    int Width, Height;
    // Points into the bitmap's own memory and goes with it. GDI may hold drawing back, so
    // DarkColumns flushes before it reads here.
    DWORD* Bits = nullptr;
    HBITMAP Bitmap;
    HGDIOBJ Old;
};

// Every control of the window at its place at 96 dpi scaled to the DPI.
void ExpectPlaces(const TForm& form, UINT dpi) {
    // At the layout's own DPI nothing is scaled and places must match exactly; elsewhere rounding
    // may shift an edge by a pixel.
    const int slack = dpi == LayoutDpi ? 0 : 1;
    for (const TControlLayout& control : form.Layout.Controls) {
        SCOPED_TRACE(std::string(form.Name) + " control " + std::to_string(control.Id) + " " +
                     control.Text);
        const TPlace want = ScaleToDpi(control.Place, dpi);
        const RECT got = PlaceInParent(::GetDlgItem(form.Window, control.Id));
        EXPECT_NEAR(got.left, want.Left, slack);
        EXPECT_NEAR(got.top, want.Top, slack);
        // Width and height are compared apart from the corner, so a control that is moved by the
        // allowed pixel is not also reported as too wide.
        EXPECT_NEAR(got.right - got.left, want.Width, slack);
        EXPECT_NEAR(got.bottom - got.top, want.Height, slack);
    }
}

// Every control's font is its face and size at the DPI.
void ExpectFonts(const TForm& form, UINT dpi) {
    for (const TControlLayout& control : form.Layout.Controls) {
        SCOPED_TRACE(std::string(form.Name) + " control " + std::to_string(control.Id));
        const HWND handle = ::GetDlgItem(form.Window, control.Id);
        LOGFONTA font{};
        ASSERT_TRUE(::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(handle, WM_GETFONT, 0, 0)),
                                 sizeof font, &font));
        // A negative height asks for the size of the characters without the leading above them. 8
        // points at 96 dpi are 10.67 pixels, which MulDiv rounds to 11, so -11 is expected.
        EXPECT_EQ(font.lfHeight, -::MulDiv(control.Font.Points, static_cast<int>(dpi), 72));
        EXPECT_STREQ(font.lfFaceName, control.Font.Face);
        EXPECT_EQ(font.lfWeight, control.Font.Bold ? FW_BOLD : FW_NORMAL);
    }
}

// Fixed figures, kept apart from ScaleToDpi so that an error in that function is not repeated in
// the expectation. At 144 dpi the width is 577 * 1.5 = 865.5, hence 866; at 120 it is 721.25,
// hence 721.
struct TClientSizes {
    UINT Dpi;
    SIZE Main, Splash;
};

// Worked out by hand: 577 by 593 and 324 by 232 at 96 dpi, rounded halves up.
const TClientSizes ClientSizes[] = {
    {96, {577, 593}, {324, 232}},
    {120, {721, 741}, {405, 290}},
    {144, {866, 890}, {486, 348}},
    {192, {1154, 1186}, {648, 464}},
};

void ExpectClientSize(HWND window, SIZE want) {
    const RECT client = ClientRect(window);
    EXPECT_EQ(client.right, want.cx);
    EXPECT_EQ(client.bottom, want.cy);
}

// Makes both windows anew for each test. Forms takes their handles, so it must stay declared after
// Splash and Main.
class TWindowsAtDpi : public ::testing::Test {
  protected:
    void SetUp() override {
        // The members are built before this runs, so the windows exist even in a skipped test and
        // the destructor still has them to destroy.
        if (Dpi == 0)
            GTEST_SKIP() << "run by wizard_window_dpi.sh, which sets the screen's DPI";
    }
    // Runs before the members are destroyed, so the form objects are still there for messages sent
    // while the windows go.
    ~TWindowsAtDpi() override {
        ::DestroyWindow(Main.Handle());
        ::DestroyWindow(Splash.Handle());
    }

    const UINT Dpi = ConfiguredDpi();
    const HINSTANCE Instance = ::GetModuleHandleA(nullptr);
    TSplashForm Splash{Instance, [] {}};
    // Stands in for a real run and returns a default outcome at once.
    TMainForm Main{Instance, [](const RecompileRequest&, TRunEvents&) { return TRunOutcome(); }};
    const std::vector<TForm> Forms{{"warning", Splash.Handle(), SplashFormLayout()},
                                   {"wizard", Main.Handle(), MainFormLayout()}};

    HWND MainControl(int id) const { return ::GetDlgItem(Main.Handle(), id); }
    // Selecting or checking by message does not tell the parent, so the tests send the
    // notification that a user's action would have caused, with the identifier, code and control
    // handle where WM_COMMAND carries them.
    void Notify(int id, int code) {
        ::SendMessageA(Main.Handle(), WM_COMMAND, MAKEWPARAM(id, code),
                       reinterpret_cast<LPARAM>(MainControl(id)));
    }
};

TEST_F(TWindowsAtDpi, WindowsAreLaidOutForTheScreenDpi) {
    for (const TForm& form : Forms)
        EXPECT_EQ(WindowDpi(form.Window), Dpi) << form.Name;
    const TClientSizes* sizes = nullptr;
    // A row that does not match keeps the earlier result, so the pointer stays null for a DPI
    // outside the table and the assertion stops the test before it is used.
    for (const TClientSizes& row : ClientSizes)
        sizes = row.Dpi == Dpi ? &row : sizes;
    ASSERT_TRUE(sizes) << "no client sizes worked out for " << Dpi << " dpi";
    ExpectClientSize(Main.Handle(), sizes->Main);
    ExpectClientSize(Splash.Handle(), sizes->Splash);
    for (const TForm& form : Forms) {
        ExpectPlaces(form, Dpi);
        ExpectFonts(form, Dpi);
    }
    // The figures for the record: each font's height as made and as drawn.
    std::set<std::string> shown;
    for (const TForm& form : Forms)
        for (const TControlLayout& control : form.Layout.Controls) {
            const TMeasure measure(::GetDlgItem(form.Window, control.Id));
            const std::string font = std::string(control.Font.Face) + " " +
                                     std::to_string(control.Font.Points) +
                                     (control.Font.Bold ? " bold" : "");
            // Many controls may share a font; insert reports true the first time alone, so each is
            // printed once. The height without internal leading is the one to set against the size
            // that was asked for.
            if (shown.insert(font).second)
                std::printf("%u dpi: %s: %ld pixels high, %ld with leading\n", Dpi, font.c_str(),
                            measure.Metrics().tmHeight - measure.Metrics().tmInternalLeading,
                            measure.Metrics().tmHeight);
        }
}

TEST_F(TWindowsAtDpi, CaptionsFitTheirControls) {
    // Borders and check marks grow with the screen too, so the room they take is asked for at the
    // DPI under test.
    const int edge = SystemMetricForDpi(SM_CXEDGE, Dpi);
    const int checkBox = SystemMetricForDpi(SM_CXMENUCHECK, Dpi);
    for (const TForm& form : Forms)
        for (const TControlLayout& control : form.Layout.Controls) {
            if (std::string(control.Text).empty())
                continue;
            SCOPED_TRACE(std::string(form.Name) + ": " + control.Text);
            const HWND handle = ::GetDlgItem(form.Window, control.Id);
            const RECT place = ClientRect(handle);
            const TMeasure measure(handle);
            const SIZE line = measure.Line(control.Text);
            std::printf("%u dpi, %s, %d by %d in %ld by %ld: %s\n", Dpi, form.Name,
                        static_cast<int>(line.cx), static_cast<int>(line.cy), place.right,
                        place.bottom, control.Text);
            // Labels may wrap, so the wrapped text has to fit in both directions; the width still
            // matters for a word that cannot be broken.
            if (std::string(control.Class) == "STATIC") {
                const RECT wrapped = measure.Wrapped(control.Text, place.right);
                EXPECT_LE(wrapped.right, place.right);
                EXPECT_LE(wrapped.bottom, place.bottom);
            } else if (IsKind(control, "BUTTON", BS_GROUPBOX)) {
                // Leaves room for the frame beside the caption: 16 pixels at 96 dpi, 24 at 144.
                EXPECT_LE(line.cx + ScaleToDpi(16, Dpi), place.right);
            } else if (IsKind(control, "BUTTON", BS_AUTOCHECKBOX)) {
                // The text shares the line with the check mark and a gap of two edges.
                EXPECT_LE(checkBox + 2 * edge + line.cx, place.right);
                EXPECT_LE(line.cy, place.bottom);
            } else {
                // Other controls need two edges on either side and one above and below; with an
                // edge of 2 pixels that is 8 across and 4 down.
                EXPECT_LE(line.cx + 4 * edge, place.right);
                EXPECT_LE(line.cy + 2 * edge, place.bottom);
            }
        }
}

// A group box draws its caption over its frame; every column of the caption's
// text must be there (Wine's themed group box cut the last one).
TEST_F(TWindowsAtDpi, GroupCaptionsAreDrawnWhole) {
    for (const TControlLayout& control : MainFormLayout().Controls) {
        if (!IsKind(control, "BUTTON", BS_GROUPBOX))
            continue;
        SCOPED_TRACE(control.Text);
        const HWND group = MainControl(control.Id);
        const RECT place = ClientRect(group);
        const TMeasure measure(group);
        // Limits the count to the caption's line; text or controls further down play no part.
        const int rows = measure.Metrics().tmHeight;

        TCanvas drawn(place.right, place.bottom);
        ::SendMessageA(group, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.Dc),
                       PRF_CLIENT | PRF_ERASEBKGND);
        // The same caption in the same font, drawn plainly, gives the number of columns to expect.
        // Counts are compared and not positions, because the group box indents its caption. More
        // columns are accepted, fewer mean that part of the text is missing.
        TCanvas text(place.right, place.bottom);
        ::SelectObject(text.Dc, reinterpret_cast<HFONT>(::SendMessageA(group, WM_GETFONT, 0, 0)));
        ::SetBkMode(text.Dc, TRANSPARENT);
        ::TextOutA(text.Dc, 0, 0, control.Text, static_cast<int>(std::string(control.Text).size()));
        EXPECT_GE(drawn.DarkColumns(rows), text.DarkColumns(rows));
    }
}

TEST_F(TWindowsAtDpi, DpiChangeKeepsTheChoicesAndThePane) {
    ::SendMessageA(MainControl(IdTeeCB), CB_SETCURSEL, 2, 0);
    Notify(IdTeeCB, CBN_SELCHANGE);
    ::SetWindowTextA(MainControl(IdTeePathE), "C:\\TeeChart\\Lib");
    Notify(IdTeePathE, EN_CHANGE);
    ::SendMessageA(MainControl(IdrcExportPack), BM_SETCHECK, BST_CHECKED, 0);
    Notify(IdrcExportPack, BN_CLICKED);
    ::SendMessageA(MainControl(IdDebugCB), BM_SETCHECK, BST_UNCHECKED, 0);
    Notify(IdDebugCB, BN_CLICKED);
    const HWND pane = MainControl(IdMessageM);
    // Enough lines that the pane has to scroll, so that its position is something that can be
    // lost.
    for (int line = 1; line <= 40; ++line)
        Main.AddMessage("Line " + std::to_string(line));
    // The user scrolls back to read the fifth line; the caret stays at the end.
    ::SendMessageA(pane, EM_LINESCROLL, 0, 4 - ::SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0));
    ASSERT_EQ(::SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    const std::string paneText = WindowText(pane);

    // As Windows suggests it: the client area scaled, the frame as drawn.
    const UINT newDpi = Dpi == 144 ? 192 : 144;
    for (const TForm& form : Forms) {
        RECT outer{};
        ::GetWindowRect(form.Window, &outer);
        const RECT client = ClientRect(form.Window);
        RECT suggested = outer;
        // Adding the growth of the client area leaves the frame's share as it is. From 96 to 144
        // dpi the wizard's client width goes from 577 to 866, so the right edge moves by 289.
        suggested.right += ScaleToDpi(form.Layout.ClientWidth, newDpi) - client.right;
        suggested.bottom += ScaleToDpi(form.Layout.ClientHeight, newDpi) - client.bottom;
        ::SendMessageA(form.Window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
                       reinterpret_cast<LPARAM>(&suggested));
        // SendMessage returns after the window has handled the change, so sizes, places and fonts
        // can be checked at once.
        ExpectClientSize(form.Window, {ScaleToDpi(form.Layout.ClientWidth, newDpi),
                                       ScaleToDpi(form.Layout.ClientHeight, newDpi)});
        ExpectPlaces(form, newDpi);
        ExpectFonts(form, newDpi);
    }

    // Each choice is checked in the presenter and in the control, since a new layout could reset
    // one of them and leave the other.
    TWizardPresenter& wizard = Main.Wizard();
    EXPECT_EQ(wizard.TeeCB.ItemIndex, 2);
    EXPECT_EQ(::SendMessageA(MainControl(IdTeeCB), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(wizard.TeePathE.Text, "C:\\TeeChart\\Lib");
    EXPECT_EQ(WindowText(MainControl(IdTeePathE)), "C:\\TeeChart\\Lib");
    EXPECT_TRUE(::IsWindowEnabled(MainControl(IdTeePathE)));
    EXPECT_TRUE(wizard.rcExportPack.Checked);
    EXPECT_EQ(::SendMessageA(MainControl(IdrcExportPack), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(wizard.DebugCB.Checked);
    EXPECT_EQ(::SendMessageA(MainControl(IdDebugCB), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(WindowText(pane), paneText);
    // Replacing the pane's text or font may scroll it to the top or to the caret; the line that
    // the user was reading must still come first.
    EXPECT_EQ(::SendMessageA(pane, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
}

} // namespace
