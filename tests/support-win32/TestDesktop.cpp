/*
 * Gives the Windows tests the desktop's view through plain Win32 calls: top-level windows found
 * per process and title, their child texts and frames, screen pixels copied into memory, and
 * synthetic mouse and keyboard input. Window lookups start from EnumWindows and keep no state
 * between calls. A ScreenPicture copies its area once, when it is constructed; later changes on
 * screen never reach it. The mouse calls send absolute positions, and dragMouse builds on
 * sendMouseAt.
 */
#include "TestDesktop.h"

#include "win32/WideText.h"

namespace dialora::test {

namespace {

// Ten steps of 20 ms make the motion itself last about 200 ms, followed by a 200 ms hold before
// the release.
constexpr int kDragSteps = 10;
constexpr DWORD kDragStepMs = 20;
constexpr DWORD kHoldBeforeReleaseMs = 200;
constexpr DWORD kSettleMs = 200;

// What the EnumWindows callback reads and fills through its LPARAM: the process to match and the
// windows found so far.
struct WindowSearch {
    DWORD process;
    std::vector<HWND> found;
};

// The keys of the navigation block and the arrows, which a keyboard reports as extended keys
// apart from their twins on the keypad.
bool isExtendedKey(WORD virtualKey)
{
    switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

} // namespace

bool waitUntil(const std::function<bool()> &done, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (done())
            return true;
        // `done` is asked before the deadline is checked, so it runs at least once even with a
        // zero timeout, and the wait can overrun by up to one 50 ms sleep.
        if (GetTickCount64() > deadline)
            return false;
        Sleep(50);
    }
}

std::vector<HWND> visibleWindowsOf(DWORD process)
{
    WindowSearch search{process, {}};
    // The lambda captures nothing, so it converts to the plain callback pointer EnumWindows needs;
    // the state goes through the LPARAM. Returning TRUE keeps the enumeration going over every
    // top-level window.
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto &search = *reinterpret_cast<WindowSearch *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search.process && IsWindowVisible(window))
                search.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND windowOf(DWORD process, const std::string &title)
{
    // The first visible window in enumeration order whose title matches wins.
    for (HWND window : visibleWindowsOf(process)) {
        if (titleOf(window) == title)
            return window;
    }
    return nullptr;
}

std::string titleOf(HWND window)
{
    wchar_t title[256];
    // 256 characters include the terminator, so titles longer than 255 come back cut and windowOf
    // cannot match them; a failed call gives length 0 and an empty string.
    const int length = GetWindowTextW(window, title, 256);
    return win32::Narrow(std::wstring_view(title, static_cast<std::size_t>(length)));
}

std::string childTextsOf(HWND window)
{
    std::string texts;
    // EnumChildWindows also visits children of children. Every text, even an empty one, gets a
    // '\n', so two children titled "OK" and "" give "OK\n\n".
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto &texts = *reinterpret_cast<std::string *>(data);
            texts += titleOf(child) + '\n';
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

RECT frameOf(HWND window)
{
    RECT frame{};
    if (!IsWindow(window) || !GetWindowRect(window, &frame))
        return {};
    return frame;
}

bool isAt(HWND window, POINT topLeft)
{
    const RECT frame = frameOf(window);
    // The width test rejects the empty rectangle that frameOf gives for a gone window, which would
    // otherwise count as being at (0, 0).
    return frame.right > frame.left && frame.left == topLeft.x && frame.top == topLeft.y;
}

ScreenPicture::ScreenPicture(const RECT &area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // An empty or inverted area leaves the picture null.
    if (width <= 0 || height <= 0)
        return;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY)) {
            // Makes sure the copy has landed in the section's bits before they are read.
            GdiFlush();
            const auto *pixels = static_cast<const std::uint32_t *>(bits);
            m_pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
            // A 32-bit BI_RGB pixel read as a little-endian word has an unused top byte above
            // RRGGBB; clearing it lets pixels compare by colour alone.
            for (std::uint32_t &pixel : m_pixels)
                pixel &= 0xFFFFFF;
            m_width = width;
            m_height = height;
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

std::uint32_t ScreenPicture::pixel(int x, int y) const
{
    // Points outside the picture give 0, the same value as black.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
}

std::vector<std::uint32_t> ScreenPicture::part(const RECT &area) const
{
    std::vector<std::uint32_t> pixels;
    // Row by row, left to right. Points outside the picture come back as 0, and an empty area
    // gives an empty vector.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(pixel(x, y));
    }
    return pixels;
}

bool sendMouseAt(DWORD flags, POINT at)
{
    // Normalised to 0..65535 over the primary screen, rounded up so that it maps back to `at`.
    const LONGLONG width = GetSystemMetrics(SM_CXSCREEN);
    const LONGLONG height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // On a 1280-wide screen, x = 1 gives (65536 + 1279) / 1280 = 52 rather than 51. The system
    // maps 52 back to 52 * 1280 / 65536 = 1.
    input.mi.dx = LONG((at.x * 65536LL + width - 1) / width);
    input.mi.dy = LONG((at.y * 65536LL + height - 1) / height);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return SendInput(1, &input, sizeof input) == 1;
}

bool dragMouse(POINT from, POINT by)
{
    if (!sendMouseAt(0, from))
        return false;
    Sleep(kSettleMs); // the pointer rests a moment before the press, as a hand's does
    if (!sendMouseAt(MOUSEEVENTF_LEFTDOWN, from))
        return false;
    POINT at = from;
    for (int step = 1; step <= kDragSteps; ++step) {
        // Integer division truncates toward zero: with by.x = -15, step 1 moves by -1. The last
        // step always lands exactly on from + by.
        at = {from.x + by.x * step / kDragSteps, from.y + by.y * step / kDragSteps};
        if (!sendMouseAt(0, at))
            return false;
        // The pace of the motion, and the hold before the release, are the input.
        Sleep(kDragStepMs);
    }
    Sleep(kHoldBeforeReleaseMs);
    POINT end{};
    // The release goes at the last step's point. The cursor is then read back, so a pointer that
    // was moved elsewhere fails the drag.
    return sendMouseAt(MOUSEEVENTF_LEFTUP, at) && GetCursorPos(&end) && end.x == at.x
        && end.y == at.y;
}

bool sendKeys(const std::vector<KeyEvent> &events)
{
    std::vector<INPUT> inputs;
    for (const KeyEvent &event : events) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = event.virtualKey;
        // Each event carries both the virtual key and its scan code, plus the extended flag for
        // the keys that isExtendedKey lists.
        input.ki.wScan = WORD(MapVirtualKeyW(event.virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = (event.down ? 0 : KEYEVENTF_KEYUP)
            | (isExtendedKey(event.virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    }
    // All events go in one SendInput call, so nothing interleaves them. The result is true only
    // when every event was taken, and 0 == 0 makes an empty list true.
    return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

} // namespace dialora::test
