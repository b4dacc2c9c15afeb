#include "win32/controls/IPAddrEdit.h"

#include "link/IPAddrUtils.h"
#include "win32/EscapedErrors.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"
#include "win32/controls/EditField.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace dialora::win32 {

namespace {

constexpr wchar_t kPanelClass[] = L"DialoraIPAddrPanel";
constexpr int kTripletWidth = 26;
constexpr int kDotWidth = 3;

// The characters of the shortcuts that leave a triplet's text alone.
constexpr WPARAM kSelectAllCharacter = 0x01; // Ctrl+A
constexpr WPARAM kCopyCharacter = 0x03;      // Ctrl+C

void showEntryErrorBox(HWND owner, const std::string &message)
{
    MessageBoxW(owner, Widen(message).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

void registerPanelClass(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSEXW panelClass{};
        panelClass.cbSize = sizeof panelClass;
        panelClass.lpfnWndProc = procedure;
        panelClass.hInstance = GetModuleHandleW(nullptr);
        panelClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        panelClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        panelClass.lpszClassName = kPanelClass;
        return RegisterClassExW(&panelClass) != 0;
    }();
    (void)registered;
}

bool isDigits(const std::string &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

// The keys on which the field edits its text on the press itself rather than through a
// character: Delete, and Shift+Insert's paste.
bool editsOnPress(WPARAM virtualKey)
{
    return virtualKey == VK_DELETE || (virtualKey == VK_INSERT && GetKeyState(VK_SHIFT) < 0);
}

LRESULT windowColoured(HDC dc)
{
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

template <typename Windows>
int indexOf(const Windows &windows, HWND window)
{
    const auto found = std::find(windows.cbegin(), windows.cend(), window);
    return found == windows.cend() ? -1 : int(found - windows.cbegin());
}

} // namespace

IPAddrEdit::IPAddrEdit(HWND parent, const RECT &bounds)
    : m_entryErrorDisplay(showEntryErrorBox)
{
    registerPanelClass(&IPAddrEdit::panelProcedure);
    // A control parent: the dialog's Tab reaches the first triplet inside it.
    m_panel = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, bounds.left,
                              bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                              parent, nullptr, GetModuleHandleW(nullptr), this);
    for (int index = 0; index < kTriplets; ++index) {
        createTriplet(index);
        if (index < kTriplets - 1)
            createDot(index);
    }
    layoutRow();
}

IPAddrEdit::~IPAddrEdit()
{
    if (!IsWindow(m_panel))
        return;
    SetWindowLongPtrW(m_panel, GWLP_USERDATA, 0);
    for (int index = 0; index < kTriplets; ++index)
        RemoveWindowSubclass(m_triplets[index], &IPAddrEdit::tripletProcedure, UINT_PTR(index));
    DestroyWindow(m_panel);
}

void IPAddrEdit::createTriplet(int index)
{
    // The keyboard reaches the address at its first triplet; the others by typing on.
    const DWORD style =
        WS_CHILD | WS_VISIBLE | ES_CENTER | ES_AUTOHSCROLL | (index == 0 ? WS_TABSTOP : 0);
    HWND triplet = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 0, 0, m_panel, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(triplet, EM_SETLIMITTEXT, IPAddrEditRules::kTripletDigits, 0);
    SetWindowSubclass(triplet, &IPAddrEdit::tripletProcedure, UINT_PTR(index),
                      reinterpret_cast<DWORD_PTR>(this));
    m_triplets[index] = triplet;
}

void IPAddrEdit::createDot(int index)
{
    // SS_NOTIFY: a click on the dot is reported; SS_CENTERIMAGE centres the dot vertically,
    // on the line of the triplets' digits.
    m_dots[index] = CreateWindowExW(
        0, L"STATIC", L".", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_CENTERIMAGE,
        0, 0, 0, 0, m_panel, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The triplets and dots in a row from the panel's left edge, each as high as the panel's
// inside and as wide as it is made. A wider panel leaves empty space on the right; a narrower
// one clips the row.
void IPAddrEdit::layoutRow()
{
    RECT inside{};
    GetClientRect(m_panel, &inside);
    int left = inside.left;
    const auto place = [&](HWND part, int width) {
        MoveWindow(part, left, inside.top, width, inside.bottom - inside.top, TRUE);
        left += width;
    };
    for (int index = 0; index < kTriplets; ++index) {
        place(m_triplets[index], kTripletWidth);
        if (index < kTriplets - 1)
            place(m_dots[index], kDotWidth);
    }
}

std::string IPAddrEdit::text()
{
    IPAddrEditState read = state(0);
    const std::string text = IPAddrEditRules::ReadText(read.triplets, m_acceptOctal);
    if (text.empty())
        return {};
    for (int index = 0; index < kTriplets; ++index)
        writeTriplet(index, read.triplets[index]);
    return text;
}

void IPAddrEdit::setText(std::string_view text)
{
    const auto triplets = IPAddrEditRules::TripletsOf(text);
    if (!triplets)
        throw EAssertionFailed("Bad IP address string given to component");
    for (int index = 0; index < kTriplets; ++index)
        writeTriplet(index, (*triplets)[index]);
    if (!text.empty())
        EditField::Select(m_triplets[0], {int((*triplets)[0].size()), 0});
}

void IPAddrEdit::setFont(HFONT font)
{
    SendMessageW(m_panel, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void IPAddrEdit::setEntryErrorDisplay(EntryErrorDisplay display)
{
    m_entryErrorDisplay = display ? std::move(display) : EntryErrorDisplay(showEntryErrorBox);
}

LRESULT CALLBACK IPAddrEdit::panelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    IPAddrEdit *self = WindowOwner<IPAddrEdit>(window, message, lParam);
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return self->handlePanelMessage(window, message, wParam, lParam); },
                   LRESULT(0));
}

LRESULT IPAddrEdit::handlePanelMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        show(IPAddrEditRules::Entered(state(0)));
        return 0;
    case WM_LBUTTONDOWN:
        show(IPAddrEditRules::PanelClicked(state(0)));
        return 0;
    case WM_COMMAND:
        command(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return windowColoured(reinterpret_cast<HDC>(wParam));
    case WM_SETFONT:
        for (HWND triplet : m_triplets)
            SendMessageW(triplet, WM_SETFONT, wParam, lParam);
        for (HWND dot : m_dots)
            SendMessageW(dot, WM_SETFONT, wParam, lParam);
        return 0;
    case WM_SIZE:
        // Also sent while the panel is made, before its parts are.
        if (m_panel)
            layoutRow();
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK IPAddrEdit::tripletProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR index, DWORD_PTR self)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &IPAddrEdit::tripletProcedure, index);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    auto *edit = reinterpret_cast<IPAddrEdit *>(self);
    return Guarded([&] { return edit->handleTripletMessage(int(index), message, wParam, lParam); },
                   LRESULT(0));
}

LRESULT IPAddrEdit::handleTripletMessage(int index, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND triplet = m_triplets[index];
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        tripletKeyDown(index, wParam);
        // Alt+Backspace is the field's undo.
        if (m_refusing && (editsOnPress(wParam) || wParam == VK_BACK))
            return 0;
        break;
    case WM_CHAR:
        if (!admitsCharacter(wParam))
            return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        m_refusing = false;
        break;
    case WM_KILLFOCUS: {
        const LRESULT result = DefSubclassProc(triplet, message, wParam, lParam);
        tripletFocusLost(reinterpret_cast<HWND>(wParam));
        return result;
    }
    case WM_PASTE:
        if (!admitsPaste(index))
            return 0;
        break;
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        if (m_refusing)
            return 0;
        break;
    default:
        break;
    }
    return DefSubclassProc(triplet, message, wParam, lParam);
}

void IPAddrEdit::tripletKeyDown(int index, WPARAM virtualKey)
{
    const IPAddrEditState before = state(index);
    const IPAddrEditRules::KeyResult result = IPAddrEditRules::KeyDown(
        before, EditField::KeyStrokeOf(triplet(index), virtualKey), GetKeyState(VK_LBUTTON) < 0);
    if (result.state != before)
        show(result.state);
    // The key still reaches this triplet (a moving caret is wanted); whether it may change the
    // text is decided here, for the length of the key stroke. Set after the move: the focus
    // leaving a triplet ends a stroke.
    if (!result.mayEdit)
        m_refusing = true;
}

// A triplet holds digits only; what may not edit passes only the shortcuts that leave the
// text alone.
bool IPAddrEdit::admitsCharacter(WPARAM character) const
{
    if (character == kSelectAllCharacter || character == kCopyCharacter)
        return true;
    if (m_refusing)
        return false;
    return (character >= '0' && character <= '9') || character == VK_BACK;
}

bool IPAddrEdit::admitsPaste(int index) const
{
    return !m_refusing && isDigits(EditField::ClipboardText(m_triplets[index]));
}

void IPAddrEdit::tripletFocusLost(HWND newFocus)
{
    // A key whose release goes to another window (Tab, Esc closing the dialog) ends its stroke
    // here, or the triplets would stay closed to edits.
    m_refusing = false;
    // Another window taking the focus (a message box, another program) is no leaving of the
    // address; nor is moving between its triplets.
    const HWND root = GetAncestor(m_panel, GA_ROOT);
    if (!newFocus || GetAncestor(newFocus, GA_ROOT) != root)
        return;
    if (newFocus == m_panel || IsChild(m_panel, newFocus))
        return;
    placeCaret(IPAddrEditRules::Left(state(0)));
}

void IPAddrEdit::command(WORD notification, HWND control)
{
    // Only the user's edits count: the control's own writes (the text, the 255 limit) must not
    // move the focus on.
    const int triplet = indexOf(m_triplets, control);
    if (triplet >= 0 && notification == EN_CHANGE && !m_writing)
        tripletChanged(triplet);
    const int dot = indexOf(m_dots, control);
    if (dot >= 0 && notification == STN_CLICKED)
        show(IPAddrEditRules::DotClicked(state(dot), dot));
}

void IPAddrEdit::tripletChanged(int index)
{
    const IPAddrEditState edited = state(index);
    const IPAddrEditRules::EditResult result = IPAddrEditRules::TextEdited(edited);
    if (result.state != edited)
        show(result.state);
    if (!result.entryError.empty())
        m_entryErrorDisplay(GetAncestor(m_panel, GA_ROOT), result.entryError);
}

IPAddrEditState IPAddrEdit::state(int focus) const
{
    IPAddrEditState state;
    for (int index = 0; index < kTriplets; ++index)
        state.triplets[index] = EditField::TextOf(m_triplets[index]);
    const EditField::Selection selection = EditField::SelectionOf(m_triplets[focus]);
    state.focus = focus;
    state.caret = selection.caret;
    state.anchor = selection.anchor;
    return state;
}

void IPAddrEdit::show(const IPAddrEditState &state)
{
    for (int index = 0; index < kTriplets; ++index)
        writeTriplet(index, state.triplets[index]);
    if (GetFocus() != m_triplets[state.focus])
        SetFocus(m_triplets[state.focus]);
    placeCaret(state);
}

void IPAddrEdit::placeCaret(const IPAddrEditState &state)
{
    EditField::Select(m_triplets[state.focus], {state.caret, state.anchor});
}

void IPAddrEdit::writeTriplet(int index, const std::string &text)
{
    if (EditField::TextOf(m_triplets[index]) == text)
        return;
    const bool writing = std::exchange(m_writing, true);
    EditField::SetText(m_triplets[index], text);
    m_writing = writing;
}

} // namespace dialora::win32
