/*
 * Draws the host's status window with plain Win32. The constructor registers the class and grows
 * the window rectangle so the client area has the requested size. It creates the window with this
 * object as the creation parameter, and the static procedure uses that to route messages to
 * handle. A 200 ms timer invalidates the window, and each WM_PAINT draws the receiver table and
 * status lines from describeHost into an off-screen bitmap before copying it out. The Events
 * callbacks report the first paint, supply the endpoint text and announce destruction.
 */
#include "WinHostWindow.h"

#include "HostOptions.h"
#include "HostStatus.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"

#include <cmath>

namespace obrin::win {

namespace {

constexpr wchar_t kClassName[] = L"ObrinRGXWindow";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 200;
constexpr int kMargin = 10;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

void registerClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass); // a second window of the class finds it registered
}

HFONT messageFont(bool bold)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    if (bold) {
        font.lfWeight = FW_BOLD;
        // The heading font is bold and one fifth taller. Integer scaling keeps the sign of
        // lfHeight, so -12 becomes -14.
        font.lfHeight = font.lfHeight * 6 / 5;
    }
    return CreateFontIndirectW(&font);
}

void drawText(HDC dc, const std::string &text, RECT box, UINT format)
{
    const std::wstring wide = dialora::win32::Widen(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box,
              format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

int lineHeight(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Each row is the font's height plus six pixels of spacing.
    return metrics.tmHeight + 6;
}

} // namespace

WinHostWindow::WinHostWindow(HostState &state, const std::string &title,
                             const std::optional<dialora::Rect> &geometry, Events events)
    : m_state(state)
    , m_events(std::move(events))
    , m_font(messageFont(false))
    , m_headingFont(messageFont(true))
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    registerClass(instance, &WinHostWindow::procedure);
    // The requested size is the client area; AdjustWindowRectEx adds the frame and title bar so
    // the drawn area comes out exactly that size.
    const dialora::Size client =
        geometry ? geometry->size() : dialora::Size{kDefaultWidth, kDefaultHeight};
    RECT outer{0, 0, client.width, client.height};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    // Without geometry the system picks the position; with it, x and y place the outer window.
    const int x = geometry ? geometry->x : CW_USEDEFAULT;
    const int y = geometry ? geometry->y : CW_USEDEFAULT;
    // Passing `this` as the creation parameter lets procedure hand it to WindowOwner along with
    // the message and lParam.
    m_window = CreateWindowExW(0, kClassName, dialora::win32::Widen(title).c_str(), kStyle, x, y,
                               outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                               instance, this);
    // The refresh timer is only started when the window was created.
    if (m_window)
        SetTimer(m_window, kRefreshTimer, kRefreshMs, nullptr);
}

WinHostWindow::~WinHostWindow()
{
    // After WM_DESTROY, m_window is null and the owner has already been told, so only a live
    // window is destroyed here.
    if (m_window) {
        // Gone without telling: the owner is already on its way.
        m_events.destroyed = nullptr;
        DestroyWindow(m_window);
    }
    DeleteObject(m_font);
    DeleteObject(m_headingFont);
}

void WinHostWindow::show()
{
    ShowWindow(m_window, SW_SHOWNORMAL);
    UpdateWindow(m_window);
}

void WinHostWindow::refresh()
{
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

LRESULT CALLBACK WinHostWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *self = dialora::win32::WindowOwner<WinHostWindow>(window, message, lParam);
    // Messages that reach the procedure before an owner is known go to DefWindowProcW.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    if (!self->m_window)
        self->m_window = window; // messages during CreateWindowExW come before it returns
    return self->handle(message, wParam, lParam);
}

LRESULT WinHostWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        // Only the refresh timer triggers a redraw; any other timer message is still treated as
        // handled.
        if (wParam == kRefreshTimer)
            refresh();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(m_window, &ps);
        RECT client;
        GetClientRect(m_window, &client);
        // Drawn off screen first, so that the five redraws a second do not flicker.
        const HDC buffer = CreateCompatibleDC(dc);
        // The bitmap matches the current client size, so resizing needs no extra state. The bitmap
        // and memory DC are freed on every paint, after the old bitmap is selected back.
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        const HGDIOBJ previous = SelectObject(buffer, bitmap);
        paint(buffer, client);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, previous);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(m_window, &ps);
        // firstPainted is called once, after the first frame has been copied to the screen.
        if (!m_painted) {
            m_painted = true;
            if (m_events.firstPainted)
                m_events.firstPainted();
        }
        return 0;
    }
    case WM_DESTROY:
        // Stops the refresh timer and clears the window's user data. Nulling m_window makes
        // refresh and the destructor leave the window alone.
        KillTimer(m_window, kRefreshTimer);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        m_window = nullptr;
        if (m_events.destroyed)
            m_events.destroyed();
        return 0;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

void WinHostWindow::paint(HDC dc, const RECT &client)
{
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The status texts are gathered once per paint, so every line of one frame shows the same
    // moment.
    const HostStatus status = describeHost(m_state, m_events.endpoint());
    const int right = client.right - kMargin;

    const HGDIOBJ previousFont = SelectObject(dc, m_headingFont);
    int y = kMargin;
    int height = lineHeight(dc);
    drawText(dc, kWindowHeading, {kMargin, y, right, y + height}, DT_LEFT);
    y += height;

    SelectObject(dc, m_font);
    height = lineHeight(dc);
    // Layout: the level text is right-aligned to end 150 px from the margin, the frequency fills
    // the last 130 px, and the bar sits between them.
    const int levelRight = kMargin + 150;
    const int frequencyLeft = right - 130;
    drawText(dc, "Receiver", {kMargin, y, levelRight, y + height}, DT_LEFT);
    drawText(dc, "Level", {levelRight - 80, y, levelRight, y + height}, DT_RIGHT);
    drawText(dc, "Frequency", {frequencyLeft, y, right, y + height}, DT_RIGHT);
    y += height;
    for (std::size_t i = 0; i < status.receivers.size(); ++i, y += height) {
        const ReceiverStatus &receiver = status.receivers[i];
        drawText(dc, "Rx" + std::to_string(i + 1), {kMargin, y, levelRight, y + height}, DT_LEFT);
        // The level shares the name's box but is right-aligned, so it ends at levelRight.
        drawText(dc, receiver.level, {kMargin, y, levelRight, y + height}, DT_RIGHT);
        RECT bar{levelRight + 10, y + height / 2 - 6, frequencyLeft - 10, y + height / 2 + 6};
        DrawEdge(dc, &bar, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        // BF_ADJUST has already shrunk the bar to the inside of its edge, and that width is scaled
        // by barFraction; for example, 200 px at 0.25 fills 50 px.
        bar.right = bar.left
            + static_cast<LONG>(std::lround((bar.right - bar.left) * receiver.barFraction));
        FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
        drawText(dc, receiver.frequency, {frequencyLeft, y, right, y + height}, DT_RIGHT);
    }

    RECT line{kMargin, y + 4, right, y + 6};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    y += 10;
    for (const std::string *text :
         {&status.listening, &status.levelSource, &status.fault, &status.connections}) {
        drawText(dc, *text, {kMargin, y, right, y + height}, DT_LEFT);
        y += height;
    }
    // Selects the DC's original font back before the buffer DC is deleted.
    SelectObject(dc, previousFont);
}

} // namespace obrin::win
