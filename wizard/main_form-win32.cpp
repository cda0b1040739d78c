/*
 * Lays the wizard's window out from constant tables and keeps its controls and the presenter's
 * state the same. A notification reaches Command through WindowProc and HandleMessage; Command
 * copies the control's value into the presenter, runs the bound handler and lets Refresh write the
 * whole state back. The Refreshing flag stops those writes from returning as user changes. In the
 * other direction the presenter calls the host methods, which add pane lines, show boxes and set
 * the cursor. The tables of pointers to members join identifiers to presenter fields, so a new
 * list, check box or path edit needs a row in both the layout and a binding table.
 */
#include "wizard/main_form.h"

#include "wizard/ide_catalogue.h"
#include "wizard/main_form_ids.h"
#include "wizard/win_controls.h"

#include "util/fs.h"
#include "util/wide.h"

#include <shlobj.h>

#include <exception>
#include <utility>

namespace {

using P = TWizardPresenter;

// The groups are 561 wide with a margin of 8 on both sides, which makes 577. The message pane ends
// at 473 + 113 = 586, which leaves 7 below it.
const int ClientWidth = 577;
const int ClientHeight = 593;
// The platform list's drop-down, wider than the list itself so that its
// last item, "x32 and x64", shows whole (the list keeps its place and size).
const int PlatformDropDownWidth = 90;

// CBS_DROPDOWNLIST allows no typed text, so an item index is enough to hold the user's choice.
const DWORD ListStyle = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
const DWORD EditStyle = WS_TABSTOP | ES_AUTOHSCROLL;
// An automatic check box changes its own mark before it sends BN_CLICKED, so Command reads the new
// state and never toggles it.
const DWORD CheckStyle = WS_TABSTOP | BS_AUTOCHECKBOX;

const TFontSpec LabelFont = {"Tahoma", 9, false};
const TFontSpec PaneFont = {"Courier New", 8, false};

struct TGroupPlace {
    const char* Caption;
    TPlace Place;
};

// The order counts twice: TControlPlace::Group is an index into this table, and the group boxes
// get their identifiers in sequence from IdGroup1. A group inserted in the middle shifts both.
const TGroupPlace Groups[] = {
    {"1. Select the compiler", {8, 8, 561, 53}},
    {"2. Select the Vantrel version", {8, 64, 561, 53}},
    {"3. Select the TeeChart version:  Path to TeeChart dcu files:", {8, 120, 561, 65}},
    {"4. Use Tabrxi 4 integration: Path to Tabrix dcu files:", {8, 185, 561, 53}},
    {"5. Use Macrolet integration: Path to Macrolet dcu files:", {8, 241, 561, 53}},
    {"6. Select language:", {8, 297, 561, 48}},
    {"7. What you want to do", {8, 347, 561, 118}},
};

const int OnWindow = -1;

struct TControlPlace {
    int Id;
    const char* Class;
    const char* Text;
    DWORD Style;
    int Group; // index into Groups, or OnWindow
    // Left and top count from the corner of the group, or from the window's client area with
    // OnWindow; no place is scaled for the DPI here.
    TPlace Place;
    TFontSpec Font = DialogFont;
};

// Compile and Exit use window coordinates although they lie within the frame of the last group,
// which reaches from 347 to 465. Moving that group therefore does not move them.
const TControlPlace Controls[] = {
    {IdCompilerCB, "COMBOBOX", "", ListStyle, 0, {8, 20, 313, 21}},
    {IdPlatformCB, "COMBOBOX", "", ListStyle, 0, {344, 20, 57, 21}},
    {IdPVversionCB, "COMBOBOX", "", ListStyle, 1, {8, 20, 145, 21}},
    {IdLabel1,
     "STATIC",
     "Use \"TeeChartStd built-in\" to build with TeeChart which comes with Delphi !",
     SS_LEFT,
     2,
     {8, 16, 420, 14},
     LabelFont},
    {IdTeeCB, "COMBOBOX", "", ListStyle, 2, {8, 35, 145, 21}},
    {IdTeePathE, "EDIT", "", EditStyle, 2, {160, 35, 305, 21}},
    {IdBrowseB, "BUTTON", "Browse...", ButtonStyle, 2, {476, 35, 75, 21}},
    {IdtbUSE, "BUTTON", "Use Tabrix 4", CheckStyle, 3, {8, 21, 121, 17}},
    {IdtbPathE, "EDIT", "", EditStyle, 3, {160, 19, 305, 21}},
    {IdBrowseB2, "BUTTON", "Browse...", ButtonStyle, 3, {476, 19, 75, 21}},
    {IdmlUSE, "BUTTON", "Use Macrolet", CheckStyle, 4, {8, 21, 121, 17}},
    {IdmlPathE, "EDIT", "", EditStyle, 4, {160, 19, 305, 21}},
    {IdBrowseB3, "BUTTON", "Browse...", ButtonStyle, 4, {476, 19, 75, 21}},
    {IdLanguageCB, "COMBOBOX", "", ListStyle, 5, {8, 18, 177, 21}},
    {IdrcMainPack, "BUTTON", "Recompile Main Package", CheckStyle, 6, {8, 21, 270, 17}},
    {IdrcChartPack, "BUTTON", "Recompile Chart Package", CheckStyle, 6, {8, 39, 270, 17}},
    {IdrcExportPack, "BUTTON", "Recompile Export Package", CheckStyle, 6, {8, 57, 270, 17}},
    {IdrcTBPack, "BUTTON", "Recompile Tabrix Integration Package", CheckStyle, 6, {8, 75, 270, 17}},
    {IdrcTBChartPack,
     "BUTTON",
     "Recompile Chart Tabrix Integration Package",
     CheckStyle,
     6,
     {8, 93, 270, 17}},
    {IdDebugCB, "BUTTON", "With debug info", CheckStyle, 6, {408, 16, 105, 17}},
    {IdInstallCB, "BUTTON", "Install packages", CheckStyle, 6, {408, 38, 105, 17}},
    {IdCompileB, "BUTTON", "Compile", DefaultButtonStyle, OnWindow, {392, 432, 75, 25}},
    {IdExitB, "BUTTON", "Exit", ButtonStyle, OnWindow, {480, 432, 75, 25}},
    {IdMessageM,
     "EDIT",
     "",
     // A tab stop, so that a keyboard user can select a line and copy it.
     WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL,
     OnWindow,
     {8, 473, 561, 113},
     PaneFont},
};

// Turns the two tables into one flat list in window coordinates, the controls first and then the
// group boxes.
TFormLayout MakeMainFormLayout() {
    TFormLayout layout{ClientWidth, ClientHeight, {}};
    for (const TControlPlace& control : Controls) {
        TPlace place = control.Place;
        if (control.Group != OnWindow) {
            // For example, IdTeeCB at {8, 35} in group 2, whose corner is {8, 120}, comes to {16,
            // 155}.
            place.Left += Groups[control.Group].Place.Left;
            place.Top += Groups[control.Group].Place.Top;
        }
        layout.Controls.push_back(
            {control.Id, control.Class, control.Text, control.Style, place, control.Font});
    }
    // Created last, the groups lie under the controls placed on them.
    int groupId = IdGroup1;
    // The identifiers run from 131 for the first caption to 137 for the seventh.
    for (const TGroupPlace& group : Groups)
        layout.Controls.push_back(
            {groupId++, "BUTTON", group.Caption, BS_GROUPBOX, group.Place, DialogFont});
    return layout;
}

// Which part of the presenter each control shows, and the handler that a
// user's change runs.
struct TListBinding {
    int Id;
    TListControl P::*List;
    // Null when a change only has to be stored, as for the language. The compiler, platform and
    // version lists share one handler.
    void (P::*Change)();
};

const TListBinding Lists[] = {
    {IdCompilerCB, &P::CompilerCB, &P::ShowChosenSlot},
    {IdPlatformCB, &P::PlatformCB, &P::ShowChosenSlot},
    {IdPVversionCB, &P::PVversionCB, &P::ShowChosenSlot},
    {IdTeeCB, &P::TeeCB, &P::TeeCBChange},
    {IdLanguageCB, &P::LanguageCB, nullptr},
};

struct TCheckBinding {
    int Id;
    TCheckControl P::*Check;
    void (P::*Click)();
};

const TCheckBinding Checks[] = {
    {IdtbUSE, &P::tbUSE, &P::tbUSEClick},          {IdmlUSE, &P::mlUSE, &P::mlUSEClick},
    {IdrcMainPack, &P::rcMainPack, nullptr},       {IdrcChartPack, &P::rcChartPack, nullptr},
    {IdrcExportPack, &P::rcExportPack, nullptr},   {IdrcTBPack, &P::rcTBPack, nullptr},
    {IdrcTBChartPack, &P::rcTBChartPack, nullptr}, {IdDebugCB, &P::DebugCB, nullptr},
    {IdInstallCB, &P::InstallCB, nullptr},
};

// Keeps a path edit and its Browse button together: Refresh enables or disables both from the
// presenter, and Command finds by the button which edit receives the chosen folder.
struct TEditBinding {
    int Id;
    TEditControl P::*Edit;
    int BrowseId;
    TButtonControl P::*Browse;
};

const TEditBinding Edits[] = {
    {IdTeePathE, &P::TeePathE, IdBrowseB, &P::BrowseB},
    {IdtbPathE, &P::tbPathE, IdBrowseB2, &P::BrowseB2},
    {IdmlPathE, &P::mlPathE, IdBrowseB3, &P::BrowseB3},
};

// The folder dialog opens on the process's current folder.
int CALLBACK StartInCurrentFolder(HWND dialog, UINT message, LPARAM, LPARAM) {
    // The dialog sends this once it is built; a selection can't be set earlier. TRUE says that the
    // last parameter is a path and not an item list.
    if (message == BFFM_INITIALIZED) {
        const std::wstring folder = Utf16(GetCurrentFolder());
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
    }
    return 0;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid for the
// later DPI changes.
const TFormLayout& MainFormLayout() {
    static const TFormLayout layout = MakeMainFormLayout();
    return layout;
}

// Settings is declared before Presenter in the class and so exists when the presenter receives it.
// A swap of the two members would hand over an object not yet constructed.
TMainForm::TMainForm(HINSTANCE instance, TRecompileRunner run)
    : Presenter(*this, Settings, std::move(run)) {
    // The class must be registered before a window of it can be created. CreateForm passes on
    // "this", which WindowProc picks up while the window is being made.
    RegisterFormClass(instance, VR_MAIN_FORM_CLASS, WindowProc);
    Window =
        CreateForm(instance, VR_MAIN_FORM_CLASS, Presenter.Caption.c_str(), MainFormLayout(), this);
    Dpi = WindowDpi(Window);
    // FormCreate comes before the lists are filled, because FillLists reads the presenter's items
    // and Refresh its choices.
    Presenter.FormCreate(ReadMachineFacts(WorkDir()));
    ::SetWindowTextW(Window, Utf16(Presenter.Caption).c_str());
    // Must precede Refresh: a selection is set by index and fails while the list is empty.
    FillLists();
    WidenPlatformDropDown();
    Refresh();
}

void TMainForm::ChangeDpi(WPARAM wParam, LPARAM lParam) {
    // The pane shows the same lines afterwards: a new font scrolls it to the caret.
    const HWND pane = Control(IdMessageM);
    const auto firstLine = ::SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0);
    Dpi = ApplyDpiChange(Window, MainFormLayout(), wParam, lParam);
    WidenPlatformDropDown();
    ::SendMessageW(pane, EM_LINESCROLL, 0,
                   firstLine - ::SendMessageW(pane, EM_GETFIRSTVISIBLELINE, 0, 0));
}

// The message takes pixels, so the width is sent again after each DPI change, once Dpi holds the
// new value.
void TMainForm::WidenPlatformDropDown() {
    ::SendMessageW(Control(IdPlatformCB), CB_SETDROPPEDWIDTH,
                   static_cast<WPARAM>(ScaleToDpi(PlatformDropDownWidth, Dpi)), 0);
}

// Resetting a list also drops its selection, so a Refresh has to follow.
void TMainForm::FillLists() {
    for (const TListBinding& binding : Lists) {
        const HWND list = Control(binding.Id);
        ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
        // ListStyle does not sort, so an item's index in the combo box equals its index in the
        // presenter's Items.
        for (const std::string& item : (Presenter.*binding.List).Items)
            ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16(item).c_str()));
    }
}

// Writes everything and not just what changed, since one handler may alter several controls.
// Setting an edit's text sends EN_CHANGE before the call returns; HandleMessage drops it while
// Refreshing is set.
void TMainForm::Refresh() {
    Refreshing = true;
    // An ItemIndex of -1 clears the selection.
    for (const TListBinding& binding : Lists)
        ::SendMessageW(Control(binding.Id), CB_SETCURSEL,
                       static_cast<WPARAM>((Presenter.*binding.List).ItemIndex), 0);
    for (const TCheckBinding& binding : Checks)
        ::SendMessageW(Control(binding.Id), BM_SETCHECK,
                       (Presenter.*binding.Check).Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    for (const TEditBinding& binding : Edits) {
        const TEditControl& edit = Presenter.*binding.Edit;
        // Equal text is left alone, because setting it again would move the caret to the start.
        if (WindowText(Control(binding.Id)) != edit.Text)
            ::SetWindowTextW(Control(binding.Id), Utf16(edit.Text).c_str());
        ::EnableWindow(Control(binding.Id), edit.Enabled);
        ::EnableWindow(Control(binding.BrowseId), (Presenter.*binding.Browse).Enabled);
    }
    Refreshing = false;
}

// Identifier and code are tested together, as a code has its meaning only for its kind of control.
// An accepted code from a control without a row or a case below leads just to a Refresh.
void TMainForm::Command(int id, int code) {
    // Other notifications (focus, the edits' updates) change nothing to show.
    if (code != EN_CHANGE && code != CBN_SELCHANGE && code != BN_CLICKED)
        return;
    // Typing changes nothing else: the edit keeps its text and caret as they are.
    for (const TEditBinding& binding : Edits)
        if (binding.Id == id && code == EN_CHANGE) {
            (Presenter.*binding.Edit).Text = WindowText(Control(id));
            return;
        }
    for (const TListBinding& binding : Lists)
        if (binding.Id == id && code == CBN_SELCHANGE) {
            (Presenter.*binding.List).ItemIndex =
                static_cast<int>(::SendMessageW(Control(id), CB_GETCURSEL, 0, 0));
            // The index is stored before the handler runs, so that the handler finds the new
            // choice in the presenter.
            if (binding.Change)
                (Presenter.*binding.Change)();
        }
    for (const TCheckBinding& binding : Checks)
        if (binding.Id == id && code == BN_CLICKED) {
            (Presenter.*binding.Check).Checked =
                ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (binding.Click)
                (Presenter.*binding.Click)();
        }
    for (const TEditBinding& binding : Edits)
        if (binding.BrowseId == id && code == BN_CLICKED)
            BrowseClick(Presenter.*binding.Edit);
    if (id == IdCompileB && code == BN_CLICKED)
        CompileBClick();
    if (id == IdExitB && code == BN_CLICKED)
        ::SendMessageW(Window, WM_CLOSE, 0, 0);
    // Still valid after Exit: FormClose hides this window and does not destroy it, so the controls
    // are there to be written.
    Refresh();
}

// Changes only the presenter's text; the Refresh at the end of Command brings it into the edit.
void TMainForm::BrowseClick(TEditControl& edit) {
    wchar_t name[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = Window;
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON;
    info.lpfn = StartInCurrentFolder;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    // Null means that the user cancelled, and the old path stays.
    if (!chosen)
        return;
    // An item without a file system path also leaves the old text. The item list belongs to the
    // caller and is freed in both cases.
    wchar_t path[MAX_PATH] = L"";
    if (::SHGetPathFromIDListW(chosen, path))
        edit.Text = Utf8(path);
    ::CoTaskMemFree(chosen);
}

void TMainForm::CompileBClick() {
    // A click while a run waits for an external program starts nothing.
    if (Presenter.Running()) {
        ::MessageBeep(MB_OK);
        return;
    }
    // Gives the client area its full height at the present DPI, so that the pane at the bottom is
    // in view for the run's lines.
    SetClientHeight(Window, ScaleToDpi(ClientHeight, Dpi));
    // Caught here because an exception must not leave a window procedure and pass through the
    // system's code.
    try {
        Presenter.CompileBClick();
    } catch (const std::exception& error) {
        // A choice that gives no run (no target) is told as a run's error is.
        ShowRunError(error.what());
    }
}

// Reached by the Exit button and by the window's own close command, since both arrive as WM_CLOSE.
void TMainForm::FormClose() {
    // Closing in the middle of a run would leave its files and the IDE half done.
    if (!Presenter.CanClose()) {
        ::MessageBeep(MB_OK);
        return;
    }
    Presenter.FormClose();
    ::ShowWindow(Window, SW_HIDE);
    if (Splash)
        ::DestroyWindow(Splash);
}

// FormShow may change the state, so the controls are refreshed before the window appears.
void TMainForm::Show() {
    Presenter.FormShow();
    Refresh();
    ::ShowWindow(Window, SW_SHOW);
    ::SetForegroundWindow(Window);
    ::SetFocus(Control(IdCompilerCB));
}

void TMainForm::ClearMessages() {
    ::SetWindowTextW(Control(IdMessageM), L"");
}

void TMainForm::AddMessage(const std::string& line) {
    const HWND pane = Control(IdMessageM);
    // The line break goes before a line and not after it, so the pane has no empty last line: "A"
    // and then "B" give "A\r\nB".
    const std::wstring text = Utf16((::GetWindowTextLengthW(pane) > 0 ? "\r\n" : "") + line);
    // An empty selection at the end makes the replacement an insertion there, wherever the user
    // had put the caret or marked text.
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(pane));
    ::SendMessageW(pane, EM_SETSEL, end, static_cast<LPARAM>(end));
    ::SendMessageW(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TMainForm::SetBusy(bool on) {
    // The flag keeps the cursor through later mouse moves, which HandleMessage answers; the call
    // below changes it at once, without waiting for a move.
    Busy = on;
    ::SetCursor(::LoadCursorW(nullptr, on ? MAKEINTRESOURCEW(32514) : MAKEINTRESOURCEW(32512)));
}

void TMainForm::ShowError(const std::string& text) {
    ::MessageBoxW(Window, Utf16(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

void TMainForm::ShowInformation(const std::string& text) {
    ::MessageBoxW(Window, Utf16(text).c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
}

void TMainForm::ShowWarning(const std::string& text) {
    ::MessageBoxW(Window, Utf16(text).c_str(), L"Warning", MB_OK | MB_ICONWARNING);
}

void TMainForm::FocusFolderBox(FolderBox box) {
    const int id = box == FolderBox::TeeChart ? IdTeePathE
                   : box == FolderBox::Tabrix ? IdtbPathE
                                              : IdmlPathE;
    ::SetFocus(Control(id));
}

bool TMainForm::Visible() const {
    return ::IsWindowVisible(Window);
}

void TMainForm::ShowCaption(const std::string& caption) {
    ::SetWindowTextW(Window, Utf16(caption).c_str());
}

void TMainForm::ShowRunError(const std::string& text) {
    // The window stays open and usable after a run that an error ended.
    ::MessageBoxW(Window, Utf16(text).c_str(), Utf16(Presenter.Caption).c_str(),
                  MB_OK | MB_ICONERROR);
}

void TMainForm::ShowMessage(const std::string& text) {
    ::MessageBoxW(Window, Utf16(text).c_str(), Utf16(Presenter.Caption).c_str(), MB_OK);
}

// Dialog keys are tried first. A case that returns has dealt with its message; one that breaks
// leaves it to the system's default.
LRESULT TMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT result = 0; HandleDialogKeys(Window, message, wParam, lParam, IdCompileB, result))
        return result;
    switch (message) {
    case WM_COMMAND:
        if (!Refreshing)
            Command(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_CLOSE:
        FormClose();
        return 0;
    case WM_DPICHANGED:
        ChangeDpi(wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // Without a run the default handling picks the cursor, such as the text cursor over an
        // edit.
        if (!Busy)
            break;
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))); // IDC_WAIT
        // TRUE ends the handling, so the control under the mouse can't put its own cursor back.
        return TRUE;
    // Read-only edits send this message too, so the message pane also gets the button face colour.
    // The brush belongs to the system and must not be deleted.
    case WM_CTLCOLORSTATIC:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        if (reinterpret_cast<HWND>(lParam) == Control(IdLabel1))
            ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    default:
        break;
    }
    return ::DefWindowProcW(Window, message, wParam, lParam);
}

LRESULT CALLBACK TMainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message that carries the pointer given to CreateForm. Window is set here because
    // HandleMessage needs it before CreateForm has returned.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<TMainForm*>(create->lpCreateParams)->Window = window;
    }
    auto* self = reinterpret_cast<TMainForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come before WM_NCCREATE find no object yet and get the default handling.
    return self ? self->HandleMessage(message, wParam, lParam)
                : ::DefWindowProcW(window, message, wParam, lParam);
}
