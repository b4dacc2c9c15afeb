#pragma once

// What the Windows tests look at and do on the desktop: the top-level windows of a process,
// the screen's pixels and the mouse, through the system's own calls.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dialora::test {

// Polls `done` every 50 ms until it holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()> &done, DWORD timeoutMs = 10000);

// The visible top-level windows of a process.
std::vector<HWND> visibleWindowsOf(DWORD process);
// A top-level window of the process with exactly this title; null when it has none.
HWND windowOf(DWORD process, const std::string &title);
std::string titleOf(HWND window);
// The text of a window's child windows (a message box's text is one of them), joined by
// '\n'.
std::string childTextsOf(HWND window);

// The window's outer rectangle on the screen; empty when the window is gone.
RECT frameOf(HWND window);
bool isAt(HWND window, POINT topLeft);

// The screen's pixels in a rectangle, as 0xRRGGBB.
class ScreenPicture
{
public:
    explicit ScreenPicture(const RECT &area);

    bool isNull() const { return m_pixels.empty(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint32_t pixel(int x, int y) const;
    // The pixels of `area` (in this picture's coordinates), for comparing parts of pictures.
    std::vector<std::uint32_t> part(const RECT &area) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

// One mouse event at a point of the screen (flags such as MOUSEEVENTF_LEFTDOWN, or none for a
// move alone). The point travels with the event: a late report of an earlier motion, which
// Wine makes of its own pointer warps, cannot move it. False when the system refused it.
bool sendMouseAt(DWORD flags, POINT at);

// Presses the left button at `from`, moves the mouse by `by` in ten steps and releases it, at
// the pace of a hand; false when the system refused the input or the pointer did not end
// where the drag did.
bool dragMouse(POINT from, POINT by);

// One key of the keyboard going down or up, by its virtual-key code.
struct KeyEvent {
    WORD virtualKey;
    bool down;
};

// The key events as the keyboard gives them, in this order, to the foreground window's
// focus; false when the system refused them.
bool sendKeys(const std::vector<KeyEvent> &events);

} // namespace dialora::test
