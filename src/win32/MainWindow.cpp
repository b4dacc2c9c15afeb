#include "win32/MainWindow.h"

#include "gauge/SMeterFace.h"
#include "numeric/Convert.h"
#include "win32/EscapedErrors.h"
#include "win32/GdiplusGdip.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

namespace dialora::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"DialoraMeter";
// The window's own messages: the gauge's queued look check, and an error to show.
constexpr UINT kLookCheckMessage = WM_APP + 1;
constexpr UINT kShowErrorMessage = WM_APP + 2;
// Menu command ids are the entries' MenuItem values from here on.
constexpr UINT kFirstMenuCommand = 100;

MenuItem menuItemOf(UINT command)
{
    return MenuItem(command - kFirstMenuCommand);
}

UINT commandOf(MenuItem item)
{
    return kFirstMenuCommand + UINT(item);
}

UINT_PTR timerIdOf(MeterTimer timer)
{
    return 1 + UINT_PTR(timer);
}

COLORREF colorRefOf(TColor color)
{
    // TColor keeps red in its lowest byte, as COLORREF does.
    return COLORREF(color & 0xFFFFFF);
}

} // namespace

void WindowGauge::ResizeGauge(Size size)
{
    m_size = size;
    Invalidate();
}

void WindowGauge::Invalidate()
{
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

// Without a window nothing has been painted yet: the check is settled at once.
void WindowGauge::QueueLookCheck()
{
    if (!m_window || !PostMessageW(m_window, kLookCheckMessage, 0, 0))
        CheckPaintedLook();
}

// The hint shows as a tooltip over the whole gauge.
void WindowGauge::SetHint(const std::string &hint)
{
    if (!m_window)
        return;
    if (!m_tooltip)
        m_tooltip =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_tooltip)
        return;
    std::wstring text = Widen(hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_window;
    tool.uId = UINT_PTR(m_window);
    tool.lpszText = text.data();
    SendMessageW(m_tooltip, TTM_DELTOOLW, 0, LPARAM(&tool));
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, LPARAM(&tool));
}

MainWindow::MainWindow(DesktopServices &services, LinkSocket &socket, const SettingsStore &store,
                       std::string programFolder)
    : m_services(services)
    , m_socket(socket)
    , m_store(store)
    , m_programFolder(std::move(programFolder))
{
}

MainWindow::~MainWindow()
{
    SetEscapedErrorReport({});
    m_setup.reset();
    m_controller.reset();
    if (m_window)
        DestroyWindow(m_window);
    if (m_menu)
        DestroyMenu(m_menu);
    releasePaintBuffer();
}

void MainWindow::start()
{
    createWindow();
    buildMenu();
    m_gauge.attach(m_window);
    ApplySMeterFace(m_gauge);
    SetEscapedErrorReport([this](const std::exception_ptr &error) { reportError(error); });
    m_controller.emplace(*this, m_gauge, m_socket, m_services, m_store, m_programFolder);
    m_controller->start();
    m_setup.emplace(*m_controller, m_services, m_window);
}

void MainWindow::createWindow()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
    windowClass.hbrBackground = CreateSolidBrush(colorRefOf(clSilver));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    // A borderless window with a task-bar button of its own.
    m_window = CreateWindowExW(WS_EX_APPWINDOW, kWindowClass, L"Dialora",
                               WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU, 0, 0, 0, 0,
                               nullptr, nullptr, instance, this);
    if (!m_window)
        throw PlatformError("The meter's window could not be made (error "
                            + std::to_string(GetLastError()) + ").");
}

void MainWindow::buildMenu()
{
    m_menu = CreatePopupMenu();
    for (const MenuEntry &entry : kMeterMenu) {
        const HMENU owner =
            entry.parent == entry.item ? m_menu : m_menuOwners[std::size_t(entry.parent)];
        const std::wstring caption = Widen(entry.caption);
        switch (entry.kind) {
        case MenuEntry::Kind::Submenu: {
            const HMENU submenu = CreatePopupMenu();
            AppendMenuW(owner, MF_POPUP | MF_STRING, UINT_PTR(submenu), caption.c_str());
            // A submenu's own entries name it as their parent.
            m_menuOwners[std::size_t(entry.item)] = submenu;
            continue;
        }
        case MenuEntry::Kind::Separator:
            AppendMenuW(owner, MF_SEPARATOR, 0, nullptr);
            break;
        case MenuEntry::Kind::Command:
        case MenuEntry::Kind::Switch:
            AppendMenuW(owner, MF_STRING, commandOf(entry.item), caption.c_str());
            break;
        }
        m_menuOwners[std::size_t(entry.item)] = owner;
    }
}

void MainWindow::show()
{
    ShowWindow(m_window, SW_SHOW);
    UpdateWindow(m_window);
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    auto *self = WindowOwner<MainWindow>(window, message, lParam);
    if (!self || !self->m_controller)
        return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return self->handleMessage(message, wParam, lParam); }, LRESULT(0));
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    MeterController &meter = *m_controller;
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole client area
    case WM_TIMER:
        for (const MeterTimer timer : {MeterTimer::Tick, MeterTimer::UnaskedReplies}) {
            if (wParam != timerIdOf(timer))
                continue;
            if (timer == MeterTimer::UnaskedReplies)
                stopTimer(timer); // a single shot
            meter.timerFired(timer);
        }
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(m_window);
        meter.gaugePressed({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE: {
        POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(m_window, &cursor);
        meter.gaugeDragged({int(cursor.x), int(cursor.y)});
        return 0;
    }
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        meter.gaugeReleased();
        return 0;
    case WM_CONTEXTMENU: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) { // from the keyboard: at the window's corner
            at = {0, 0};
            ClientToScreen(m_window, &at);
        }
        showMenu(at);
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && LOWORD(wParam) >= kFirstMenuCommand)
            meter.menuCommand(menuItemOf(LOWORD(wParam)));
        return 0;
    case kLookCheckMessage:
        m_gauge.CheckPaintedLook();
        return 0;
    case kShowErrorMessage:
        showPendingError();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_ENDSESSION:
        if (wParam)
            closeUnattended();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

// Drawn into a bitmap first and put on the screen in one piece, so that nothing flickers.
void MainWindow::paint()
{
    PAINTSTRUCT painting;
    const HDC screen = BeginPaint(m_window, &painting);
    RECT client;
    GetClientRect(m_window, &client);
    const Size size{int(client.right), int(client.bottom)};
    if (const HDC buffer = paintBuffer(screen, size)) {
        {
            GdipPtr<GpGraphics> graphics;
            GdipCreateFromHDC(buffer, graphics);
            m_gauge.PaintWindow(graphics.get(), true);
        }
        BitBlt(screen, 0, 0, size.width, size.height, buffer, 0, 0, SRCCOPY);
    }
    EndPaint(m_window, &painting);
}

HDC MainWindow::paintBuffer(HDC screen, Size size)
{
    if (m_paintBuffer.dc && m_paintBuffer.size == size)
        return m_paintBuffer.dc;
    releasePaintBuffer();
    m_paintBuffer.dc = CreateCompatibleDC(screen);
    m_paintBuffer.bitmap = CreateCompatibleBitmap(screen, size.width, size.height);
    if (!m_paintBuffer.dc || !m_paintBuffer.bitmap) {
        releasePaintBuffer();
        return nullptr;
    }
    m_paintBuffer.previous = SelectObject(m_paintBuffer.dc, m_paintBuffer.bitmap);
    m_paintBuffer.size = size;
    return m_paintBuffer.dc;
}

void MainWindow::releasePaintBuffer()
{
    if (m_paintBuffer.dc && m_paintBuffer.previous)
        SelectObject(m_paintBuffer.dc, m_paintBuffer.previous);
    if (m_paintBuffer.bitmap)
        DeleteObject(m_paintBuffer.bitmap);
    if (m_paintBuffer.dc)
        DeleteDC(m_paintBuffer.dc);
    m_paintBuffer = {};
}

void MainWindow::showMenu(POINT atScreen)
{
    // The menu closes when the user clicks elsewhere only while the window is in front.
    SetForegroundWindow(m_window);
    TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, atScreen.x, atScreen.y, 0, m_window, nullptr);
    PostMessageW(m_window, WM_NULL, 0, 0);
}

void MainWindow::close()
{
    if (std::exchange(m_closed, true))
        return;
    m_controller->closeQuery(m_closeUnattended);
    DestroyWindow(m_window);
}

void MainWindow::closeUnattended()
{
    m_closeUnattended = true;
    close();
}

Point MainWindow::windowPosition() const
{
    RECT rect;
    GetWindowRect(m_window, &rect);
    return {int(rect.left), int(rect.top)};
}

void MainWindow::moveWindow(Point topLeft)
{
    SetWindowPos(m_window, nullptr, topLeft.x, topLeft.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Size MainWindow::windowSize() const
{
    RECT rect;
    GetWindowRect(m_window, &rect);
    return {int(rect.right - rect.left), int(rect.bottom - rect.top)};
}

void MainWindow::resizeWindow(Size size)
{
    SetWindowPos(m_window, nullptr, 0, 0, size.width, size.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::setCaption(const std::string &caption)
{
    SetWindowTextW(m_window, Widen(caption).c_str());
}

void MainWindow::setStayOnTop(bool on)
{
    SetWindowPos(m_window, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::minimizeWindow()
{
    ShowWindow(m_window, SW_MINIMIZE);
}

// At once, as a close by the user: the controller's tick may ask for it and goes on from a
// window that is already closed.
void MainWindow::closeWindow()
{
    SendMessageW(m_window, WM_CLOSE, 0, 0);
}

void MainWindow::setMenuItem(MenuItem item, std::string_view caption, bool checked)
{
    const HMENU owner = m_menuOwners[std::size_t(item)];
    std::wstring text = Widen(caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    info.fState = checked ? MFS_CHECKED : MFS_UNCHECKED;
    if (!text.empty()) {
        info.fMask |= MIIM_STRING;
        info.dwTypeData = text.data();
    }
    SetMenuItemInfoW(owner, commandOf(item), FALSE, &info);
}

void MainWindow::runTimer(MeterTimer timer, int intervalMs)
{
    SetTimer(m_window, timerIdOf(timer), UINT(intervalMs), nullptr);
    m_timersActive[std::size_t(timer)] = true;
}

void MainWindow::stopTimer(MeterTimer timer)
{
    KillTimer(m_window, timerIdOf(timer));
    m_timersActive[std::size_t(timer)] = false;
}

bool MainWindow::timerActive(MeterTimer timer) const
{
    return m_timersActive[std::size_t(timer)];
}

void MainWindow::runSetupDialog()
{
    m_setup->run();
}

// Shown from the message loop once the failing handler has returned; while a box is open,
// further errors add none, so a host that keeps sending a bad value cannot pile up boxes.
void MainWindow::reportError(const std::exception_ptr &error)
{
    if (m_errorShowing || m_pendingError)
        return;
    m_pendingError = UserMessageOf(error);
    PostMessageW(m_window, kShowErrorMessage, 0, 0);
}

void MainWindow::showPendingError()
{
    if (!m_pendingError)
        return;
    const std::wstring text = Widen(*std::exchange(m_pendingError, std::nullopt));
    m_errorShowing = true;
    MessageBoxW(m_window, text.c_str(), L"Dialora", MB_OK | MB_ICONERROR);
    m_errorShowing = false;
}

} // namespace dialora::win32
