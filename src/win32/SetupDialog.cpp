#include "win32/SetupDialog.h"

#include "gauge/SMeterFace.h"
#include "numeric/Convert.h"
#include "platform/DesktopServices.h"
#include "platform/Version.h"
#include "win32/EscapedErrors.h"
#include "win32/GdiplusGdip.h"
#include "win32/MainWindow.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"
#include "win32/controls/EditField.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

namespace dialora::win32 {

namespace {

namespace Layout = SetupLayout;

constexpr wchar_t kDialogClass[] = L"DialoraSetup";
constexpr wchar_t kPageClass[] = L"DialoraSetupPage";
// Command ids of the controls whose commands the dialog takes. None is IDOK or IDCANCEL: the
// Enter and Esc keys, which ask for those, press nothing.
constexpr int kPortId = 100;
constexpr int kEscId = 101;
constexpr int kSaveId = 102;
constexpr int kPictureId = 103;

// The dialog and its pages take the keyboard navigation into their children.
constexpr DWORD kContainerStyle = WS_EX_CONTROLPARENT;

constexpr SetupSession::Bar kTimingBars[] = {SetupSession::Bar::Needle, SetupSession::Bar::Read,
                                             SetupSession::Bar::ResetPeak};

HINSTANCE instance()
{
    return GetModuleHandleW(nullptr);
}

std::string timingText(std::uint32_t milliseconds)
{
    return std::to_string(milliseconds) + std::string(Layout::kTimingSuffix);
}

HFONT makeFont(int pixels)
{
    LOGFONTW font{};
    font.lfHeight = -pixels; // the characters' height, without the leading
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring family = Widen(Layout::kFontFamily);
    family.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

void registerClass(const wchar_t *name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance();
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

// The meter's face at its design size, as the About page shows it.
HBITMAP paintedMeterFace(Size size)
{
    WindowGauge gauge;
    ApplySMeterFace(gauge);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateCompatibleBitmap(screen, size.width, size.height);
    ReleaseDC(nullptr, screen);
    if (!dc || !picture) {
        if (picture)
            DeleteObject(picture);
        if (dc)
            DeleteDC(dc);
        return nullptr;
    }
    const HGDIOBJ previous = SelectObject(dc, picture);
    const RECT all{0, 0, size.width, size.height};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    {
        GdipPtr<GpGraphics> graphics;
        GdipCreateFromHDC(dc, graphics);
        if (graphics)
            gauge.PaintWindow(graphics.get(), true);
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    return picture;
}

// `text` shortened in its middle until it fits `width` pixels in the window's font: the two
// ends of a host name tell most.
std::wstring elidedToWidth(HWND window, const std::wstring &text, int width)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    const auto fits = [&](const std::wstring &candidate) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, candidate.c_str(), int(candidate.size()), &extent);
        return extent.cx <= width;
    };
    std::wstring shown = text;
    for (std::size_t kept = text.size(); kept > 0 && !fits(shown); --kept) {
        const std::size_t head = (kept + 1) / 2;
        shown = text.substr(0, head) + L"\u2026" + text.substr(text.size() - (kept - head));
    }
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return shown;
}

} // namespace

SetupDialog::SetupDialog(SetupMeter &meter, DesktopServices &services, HWND owner)
    : m_meter(meter)
    , m_session(meter, kMinSizeStep, kMaxSizeStep)
    , m_services(services)
    , m_owner(owner)
{
    m_font = makeFont(Layout::kFontPixels);
    m_historyFont = makeFont(Layout::kHistoryFontPixels);
    createWindow();
    createPages();
    createKeptAddressNote();
    createButtons();
    showPage(int(Layout::kFirstPage));
}

SetupDialog::~SetupDialog()
{
    m_address.reset();
    m_offset.reset();
    if (m_dialog)
        DestroyWindow(m_dialog);
    for (HGDIOBJ object : {HGDIOBJ(m_font), HGDIOBJ(m_historyFont), HGDIOBJ(m_picture)}) {
        if (object)
            DeleteObject(object);
    }
}

// A dialog frame with a title and no system menu, so no close button; a fixed size.
void SetupDialog::createWindow()
{
    registerClass(kDialogClass, dialogProcedure);
    registerClass(kPageClass, pageProcedure);
    constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    constexpr DWORD extendedStyle = WS_EX_DLGMODALFRAME | kContainerStyle;
    RECT frame{0, 0, Layout::kClientSize.width, Layout::kClientSize.height};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    const std::wstring caption = Widen(Layout::kDesignCaption);
    m_dialog = CreateWindowExW(extendedStyle, kDialogClass, caption.c_str(), style, 0, 0,
                               frame.right - frame.left, frame.bottom - frame.top, m_owner, nullptr,
                               instance(), this);
    if (!m_dialog)
        throw PlatformError("The setup dialog could not be made (error "
                            + std::to_string(GetLastError()) + ").");
    SendMessageW(m_dialog, WM_SETFONT, WPARAM(m_font), FALSE);
}

HWND SetupDialog::addChild(HWND parent, const wchar_t *windowClass, std::string_view text,
                           DWORD style, const Rect &bounds, int id, DWORD extendedStyle)
{
    const HWND child = CreateWindowExW(
        extendedStyle, windowClass, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, bounds.x,
        bounds.y, bounds.width, bounds.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    if (child)
        SendMessageW(child, WM_SETFONT, WPARAM(m_font), FALSE);
    return child;
}

HWND SetupDialog::addLabel(HWND parent, const Layout::Item &item)
{
    return addChild(parent, L"STATIC", item.text, SS_LEFT | SS_NOPREFIX, item.bounds);
}

// The pages are the tab control's children, inside its display area: it draws its frame and
// tabs, they draw over it.
void SetupDialog::createPages()
{
    m_tabs = addChild(m_dialog, WC_TABCONTROLW, {}, WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                      Layout::kPageControl, 0, kContainerStyle);
    for (int index = 0; index < kPages; ++index) {
        std::wstring title = Widen(Layout::kPageTitles[index]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        SendMessageW(m_tabs, TCM_INSERTITEMW, WPARAM(index), LPARAM(&item));
    }
    RECT display{0, 0, Layout::kPageControl.width, Layout::kPageControl.height};
    SendMessageW(m_tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
    const Rect area{int(display.left), int(display.top), int(display.right - display.left),
                    int(display.bottom - display.top)};
    for (HWND &page : m_pages)
        page = CreateWindowExW(kContainerStyle, kPageClass, nullptr, WS_CHILD | WS_CLIPCHILDREN,
                               area.x, area.y, area.width, area.height, m_tabs, nullptr, instance(),
                               this);
    createSetupPage();
    createAboutPage();
    createReleasePage();
}

void SetupDialog::createSetupPage()
{
    const HWND setup = page(Page::Setup);
    addLabel(setup, Layout::kAddressLabel);
    const Rect &address = Layout::kAddress.bounds;
    m_address.emplace(setup, RECT{address.x, address.y, address.right(), address.bottom()});
    m_address->setFont(m_font);
    m_address->setText(Layout::kAddress.text);
    addLabel(setup, Layout::kPortLabel);
    m_port = addChild(setup, L"EDIT", Layout::kPort.text, WS_TABSTOP | ES_AUTOHSCROLL,
                      Layout::kPort.bounds, kPortId, WS_EX_CLIENTEDGE);

    // A click in the trough moves by one, as an arrow does (see timingBarScrolled); a held
    // arrow repeats. The bars take the arrow keys when they have the focus.
    for (const SetupSession::Bar bar : kTimingBars) {
        const Layout::TimingRow &row = Layout::kTimingRows[std::size_t(bar)];
        addLabel(setup, row.name);
        const HWND scrollBar = addChild(setup, L"SCROLLBAR", {}, WS_TABSTOP | SBS_HORZ, row.bar);
        const SetupSession::Range range = SetupSession::kBarRanges[std::size_t(bar)];
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = range.minimum;
        info.nMax = range.maximum;
        info.nPage = 0;
        info.nPos = range.minimum;
        SetScrollInfo(scrollBar, SB_CTL, &info, FALSE);
        m_bars[std::size_t(bar)] = scrollBar;
        m_barValues[std::size_t(bar)] = addLabel(setup, row.value);
    }

    // The arrows step the size one click at a time; their own position is not the size (see
    // sizeArrowClicked and WM_HSCROLL).
    addLabel(setup, Layout::kSizeLabel);
    m_sizeArrows = addChild(setup, UPDOWN_CLASSW, {}, UDS_HORZ, Layout::kSizeArrows);
    SendMessageW(m_sizeArrows, UDM_SETRANGE32, WPARAM(kMinSizeStep), LPARAM(kMaxSizeStep));
    SendMessageW(m_sizeArrows, UDM_SETPOS32, 0, 0);
    m_sizeValue = addLabel(setup, Layout::kSizeValue);

    addLabel(setup, Layout::kOffsetLabel);
    const Rect &offset = Layout::kOffset.bounds;
    m_offset.emplace(setup, RECT{offset.x, offset.y, offset.right(), offset.bottom()});
    SendMessageW(m_offset->handle(), WM_SETFONT, WPARAM(m_font), FALSE);
    // Shown until the first opening fills the field; the value stays 0 until a change takes
    // the text.
    SetWindowTextW(m_offset->handle(), Widen(Layout::kOffset.text).c_str());
    m_offset->setEditedHandler([this] { offsetEdited(); });
    addLabel(setup, Layout::kOffsetUnit);
}

void SetupDialog::createAboutPage()
{
    const HWND about = page(Page::About);
    m_picture = paintedMeterFace(Layout::kPicture.size());
    addChild(about, L"STATIC", {}, SS_OWNERDRAW, Layout::kPicture, kPictureId);
    addLabel(about, Layout::kCredit);
    addLabel(about, Layout::kAuthors);
    m_release = addLabel(about, Layout::kRelease);
}

void SetupDialog::createReleasePage()
{
    std::wstring history = Widen(Layout::kReleaseHistory);
    // The edit field breaks lines at "\r\n" only.
    for (std::size_t at = history.find(L'\n'); at != std::wstring::npos;
         at = history.find(L'\n', at + 2))
        history.insert(at, 1, L'\r');
    const HWND memo =
        addChild(page(Page::Release), L"EDIT", {},
                 WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                 Layout::kHistory, 0, WS_EX_CLIENTEDGE);
    SendMessageW(memo, WM_SETFONT, WPARAM(m_historyFont), FALSE);
    SetWindowTextW(memo, history.c_str());
}

// Beside the pages, above the buttons that act on it: the note is about what Save does.
void SetupDialog::createKeptAddressNote()
{
    m_keptAddress = addChild(m_dialog, L"STATIC", {}, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                             Layout::kKeptAddressNote);
    ShowWindow(m_keptAddress, SW_HIDE);
}

void SetupDialog::createButtons()
{
    addChild(m_dialog, L"BUTTON", Layout::kEscButton.text, WS_TABSTOP | BS_PUSHBUTTON,
             Layout::kEscButton.bounds, kEscId);
    addChild(m_dialog, L"BUTTON", Layout::kSaveButton.text, WS_TABSTOP | BS_PUSHBUTTON,
             Layout::kSaveButton.bounds, kSaveId);
}

void SetupDialog::showPage(int index)
{
    SendMessageW(m_tabs, TCM_SETCURSEL, WPARAM(index), 0);
    const HWND focus = GetFocus();
    for (int other = 0; other < kPages; ++other) {
        const bool shown = other == index;
        if (!shown && focus && IsChild(m_pages[other], focus))
            SetFocus(m_tabs);
        ShowWindow(m_pages[other], shown ? SW_SHOW : SW_HIDE);
    }
}

// Over the middle of the meter, within the screen's work area around it.
void SetupDialog::placeOverOwner()
{
    RECT owner{};
    RECT dialog{};
    GetWindowRect(m_owner, &owner);
    GetWindowRect(m_dialog, &dialog);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(m_owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    const int width = dialog.right - dialog.left;
    const int height = dialog.bottom - dialog.top;
    const int left = (owner.left + owner.right - width) / 2;
    const int top = (owner.top + owner.bottom - height) / 2;
    SetWindowPos(
        m_dialog, nullptr,
        std::clamp(left, int(work.left), std::max(int(work.left), int(work.right) - width)),
        std::clamp(top, int(work.top), std::max(int(work.top), int(work.bottom) - height)), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetupDialog::run()
{
    if (!m_dialog)
        return;
    formShow();
    if (!std::exchange(m_placed, true))
        placeOverOwner();
    EnableWindow(m_owner, FALSE);
    ShowWindow(m_dialog, SW_SHOW);
    SetForegroundWindow(m_dialog);
    SetFocus(m_lastFocus && IsWindow(m_lastFocus) ? m_lastFocus : m_tabs);
    m_running = true;
    MSG message;
    while (m_running) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program ends: the main loop must see the quit too.
            if (got == 0)
                PostQuitMessage(int(message.wParam));
            break;
        }
        if (handleDialogKey(message) || (m_dialog && IsDialogMessageW(m_dialog, &message)))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_running = false;
    // The owner first: hiding the active dialog then gives it the activation back.
    EnableWindow(m_owner, TRUE);
    if (m_dialog) {
        m_lastFocus = GetFocus();
        ShowWindow(m_dialog, SW_HIDE);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in the system's own tabbed dialogs.
bool SetupDialog::handleDialogKey(MSG &message)
{
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0)
        return false;
    if (message.hwnd != m_dialog && !IsChild(m_dialog, message.hwnd))
        return false;
    const int current = int(SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0));
    const int step = GetKeyState(VK_SHIFT) < 0 ? kPages - 1 : 1;
    showPage((current + step) % kPages);
    return true;
}

LRESULT CALLBACK SetupDialog::dialogProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam)
{
    auto *self = WindowOwner<SetupDialog>(window, message, lParam);
    if (!self || !self->m_dialog)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return self->handleMessage(message, wParam, lParam); }, LRESULT(0));
}

// A page hands what its controls tell their parent on to the dialog.
LRESULT CALLBACK SetupDialog::pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = WindowOwner<SetupDialog>(window, message, lParam);
    if (!self || !self->m_dialog)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_DRAWITEM:
        return SendMessageW(self->m_dialog, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT SetupDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        commanded(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_NOTIFY:
        return notified(*reinterpret_cast<const NMHDR *>(lParam));
    case WM_HSCROLL:
        // The size arrows took their step: they go back to the middle of their range, so that
        // they never reach an end and a held arrow keeps repeating.
        if (HWND(lParam) == m_sizeArrows)
            SendMessageW(m_sizeArrows, UDM_SETPOS32, 0, 0);
        else if (lParam)
            timingBarScrolled(HWND(lParam), LOWORD(wParam));
        return 0;
    case WM_DRAWITEM: {
        const auto &item = *reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        if (item.CtlID != kPictureId || !m_picture)
            return FALSE;
        const HDC source = CreateCompatibleDC(item.hDC);
        const HGDIOBJ previous = SelectObject(source, m_picture);
        BitBlt(item.hDC, 0, 0, Layout::kPicture.width, Layout::kPicture.height, source, 0, 0,
               SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
        return TRUE;
    }
    case WM_ACTIVATE:
        // The focus comes back to where it was when the user switched away.
        if (LOWORD(wParam) == WA_INACTIVE)
            m_lastFocus = GetFocus();
        else if (m_lastFocus && IsChild(m_dialog, m_lastFocus))
            SetFocus(m_lastFocus);
        return 0;
    case WM_CLOSE:
        // A close from the system (Alt+F4, the task bar) is "Esc && Exit".
        if (m_running)
            escape();
        return 0;
    case WM_DESTROY:
        // The owner went, and its owned dialog with it.
        m_dialog = nullptr;
        m_running = false;
        return 0;
    default:
        return DefWindowProcW(m_dialog, message, wParam, lParam);
    }
}

LRESULT SetupDialog::notified(const NMHDR &header)
{
    if (header.hwndFrom == m_tabs && header.code == TCN_SELCHANGE) {
        showPage(int(SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (header.hwndFrom == m_sizeArrows && header.code == UDN_DELTAPOS) {
        sizeArrowClicked(reinterpret_cast<const NMUPDOWN &>(header).iDelta);
        return 0;
    }
    return 0;
}

void SetupDialog::commanded(WORD id, WORD code)
{
    switch (id) {
    case kPortId:
        if (code == EN_CHANGE)
            portChanged();
        break;
    case kEscId:
        if (code == BN_CLICKED)
            escape();
        break;
    case kSaveId:
        if (code == BN_CLICKED)
            save();
        break;
    default:
        break;
    }
}

void SetupDialog::formShow()
{
    m_session.Open(m_meter.CurrentValues());
    // The session moved the bars already; following it, their handlers find nothing to do.
    for (const SetupSession::Bar bar : kTimingBars)
        SetScrollPos(m_bars[std::size_t(bar)], SB_CTL, m_session.BarPosition(bar), TRUE);
    showTimingLabels();
    showSizeLabel();
    showHostAddress();
    showPort(m_session.Edited().hostPort);
    SetWindowTextW(m_release, Widen(std::string(Layout::kReleasePrefix) + kFileVersion).c_str());
    SetWindowTextW(m_dialog,
                   Widen(m_meter.ReceiverName() + std::string(Layout::kCaptionSuffix)).c_str());
    m_offset->setValue(m_session.Edited().qrgOffset);
}

void SetupDialog::showTimingLabels()
{
    for (const SetupSession::Bar bar : kTimingBars)
        SetWindowTextW(m_barValues[std::size_t(bar)],
                       Widen(timingText(m_session.ShownTiming(bar))).c_str());
}

void SetupDialog::showSizeLabel()
{
    SetWindowTextW(
        m_sizeValue,
        Widen(std::to_string(m_session.Edited().xfactor) + std::string(Layout::kSizeSuffix))
            .c_str());
}

// The editor shows dotted IPv4 addresses only. A host name or an IPv6 address from the
// settings file, which the link takes as well, is named beside it and kept unless the user
// types an address.
void SetupDialog::showHostAddress()
{
    m_address->setText(m_session.AddressToShow());
    const std::string &kept = m_session.KeptAddress();
    ShowWindow(m_keptAddress, kept.empty() ? SW_HIDE : SW_SHOW);
    if (kept.empty())
        return;
    const std::wstring shown =
        elidedToWidth(m_keptAddress, Widen(kept), Layout::kKeptAddressNote.width);
    SetWindowTextW(
        m_keptAddress,
        (Widen(Layout::kKeptAddressBefore) + shown + Widen(Layout::kKeptAddressAfter)).c_str());
}

// Written only when it differs, as the change check runs on every change of the text.
void SetupDialog::showPort(int port)
{
    const std::string text = std::to_string(port);
    if (EditField::TextOf(m_port) != text)
        EditField::SetText(m_port, text);
}

void SetupDialog::timingBarScrolled(HWND scrollBar, WORD request)
{
    const auto which = std::find(m_bars.cbegin(), m_bars.cend(), scrollBar);
    if (which == m_bars.cend())
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(scrollBar, SB_CTL, &info);
    int position = info.nPos;
    switch (request) {
    case SB_LINELEFT:
    case SB_PAGELEFT:
        --position;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        ++position;
        break;
    case SB_LEFT:
        position = info.nMin;
        break;
    case SB_RIGHT:
        position = info.nMax;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    default:
        return;
    }
    position = std::clamp(position, info.nMin, info.nMax);
    if (position == info.nPos)
        return;
    SetScrollPos(scrollBar, SB_CTL, position, TRUE);
    m_session.MoveBar(SetupSession::Bar(which - m_bars.cbegin()), position);
    showTimingLabels();
}

// The right arrow grows the meter by one step, the left one shrinks it; a held arrow's
// quickening steps are one step each.
void SetupDialog::sizeArrowClicked(int delta)
{
    if (delta == 0)
        return;
    m_session.StepSize(delta > 0 ? 1 : -1);
    showSizeLabel();
}

std::optional<int> SetupDialog::validPort() const
{
    return SetupSession::PortOf(EditField::TextOf(m_port));
}

void SetupDialog::showPortError()
{
    m_services.messageBox(std::string(Layout::kPortErrorText),
                          std::string(Layout::kPortErrorCaption));
}

void SetupDialog::portChanged()
{
    if (!validPort())
        showPortError();
}

// Runs after every change of the field, by a key or by the mouse (a paste from the menu).
void SetupDialog::offsetEdited()
{
    m_session.EditOffset(m_offset->value());
}

// A port that is not a whole number in 1..65535 changes nothing: the link stays as it is
// and the dialog stays open. The address is read only then: reading it tidies the editor.
void SetupDialog::save()
{
    const std::optional<int> port = validPort();
    if (!port) {
        showPortError();
        return;
    }
    m_session.Save(m_address->text(), *port);
    end();
}

void SetupDialog::escape()
{
    m_session.Cancel();
    end();
}

void SetupDialog::end()
{
    m_running = false;
}

} // namespace dialora::win32
