#pragma once

// A shown, foreground top-level window to hold a control under test, with one more edit field
// to take the focus away to, and the real keyboard and mouse to drive it.

#include "TestDesktop.h"
#include "setup/EditKey.h"

#include <windows.h>

#include <vector>

namespace dialora::test {

class ControlWindow
{
public:
    ControlWindow();
    ~ControlWindow();
    ControlWindow(const ControlWindow &) = delete;
    ControlWindow &operator=(const ControlWindow &) = delete;

    HWND handle() const { return m_window; }
    HWND elsewhere() const { return m_elsewhere; }
    // Whether the window became the foreground window, which the keyboard reaches.
    bool isForeground() const;

private:
    HWND m_window = nullptr;
    HWND m_elsewhere = nullptr;
};

// Sends key events and runs the message loop until this thread has taken each of them from
// its queue and handled it, with the characters they made.
class Keyboard
{
public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    bool send(const std::vector<KeyEvent> &events);
    // A press and a release of the key, with no modifier.
    bool tap(WORD virtualKey);
    bool tapEach(const std::vector<WORD> &virtualKeys);

private:
    HHOOK m_hook = nullptr;
};

// The keys that type the stroke: its modifiers and its key going down, and the reverse.
WORD VirtualKeyOf(const KeyStroke &stroke);
std::vector<KeyEvent> PressOf(const KeyStroke &stroke);
std::vector<KeyEvent> ReleaseOf(const KeyStroke &stroke);
// The same keys going up, in the reverse order.
std::vector<KeyEvent> Released(const std::vector<KeyEvent> &press);

// A left click, or another button's with other flags, at a point of a window's client area,
// handled before it returns; false when the system refused it.
bool ClickAt(HWND window, POINT point, DWORD downFlag = MOUSEEVENTF_LEFTDOWN,
             DWORD upFlag = MOUSEEVENTF_LEFTUP);
POINT ScreenPointOf(HWND window, POINT point);

// Puts the clipboard's text.
bool SetClipboardText(const wchar_t *text);

// An edit field's selection as the system gives it, its ends in order.
struct EditRange {
    int start;
    int end;
    bool operator==(const EditRange &) const = default;
};
EditRange RangeOf(HWND edit);
// Whether the focused field draws its caret at `position`.
bool CaretIsAt(HWND edit, int position);

} // namespace dialora::test
