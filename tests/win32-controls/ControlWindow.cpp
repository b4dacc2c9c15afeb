/*
 * Builds a shown top-level window with a second edit field, and drives the real keyboard and mouse
 * against it. Keyboard installs a keyboard hook on this thread whose callback counts the key
 * messages the thread removes from its queue. Its send then pumps messages until that count has
 * grown by the number of events sent, so every key has been handled before the caller checks any
 * state. PressOf and ReleaseOf turn a KeyStroke into modifier-then-key events and their mirror
 * image. ClickAt and the edit-field helpers go through the system's own messages, so tests see
 * what a user would.
 */
#include "ControlWindow.h"

#include "MessagePump.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace dialora::test {

namespace {

constexpr wchar_t kWindowClass[] = L"DialoraControlsTestWindow";

// Shared by every Keyboard on the thread and only ever grows, so send works out its target before
// sending rather than resetting the count.
int g_keyMessagesTaken = 0;

LRESULT CALLBACK countKeyMessage(int code, WPARAM wParam, LPARAM lParam)
{
    // Only HC_ACTION counts: a message merely peeked at without removal arrives with HC_NOREMOVE
    // and would otherwise be counted a second time when it is really taken.
    if (code == HC_ACTION)
        ++g_keyMessagesTaken;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void registerWindowClass()
{
    // The static initializer registers the class once per process, since a second registration
    // under the same name would fail; a failure surfaces as CreateWindowExW returning null.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // DefWindowProcW gives the window no behaviour of its own; the controls placed on it
        // handle their own input.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

} // namespace

ControlWindow::ControlWindow()
{
    registerWindowClass();
    m_window =
        CreateWindowExW(0, kWindowClass, L"Controls under test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        100, 100, 420, 220, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Gives tests somewhere outside the control under test to move the focus to.
    m_elsewhere = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 120,
                                  120, 24, m_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(m_window);
    // The pump's result is not checked here; fixtures check isForeground in their SetUp instead.
    win32::test::PumpUntil([this] { return isForeground(); });
}

ControlWindow::~ControlWindow()
{
    // Destroying the parent also destroys its children: the extra edit field and any control built
    // on this window.
    DestroyWindow(m_window);
}

bool ControlWindow::isForeground() const
{
    return GetForegroundWindow() == m_window;
}

Keyboard::Keyboard()
    : m_hook(SetWindowsHookExW(WH_KEYBOARD, countKeyMessage, nullptr, GetCurrentThreadId()))
{
}

Keyboard::~Keyboard()
{
    UnhookWindowsHookEx(m_hook);
}

bool Keyboard::send(const std::vector<KeyEvent> &events)
{
    // For example, with a count of 4 and a press-and-release pair, the target is 6. One hook call
    // is expected per event sent.
    const int taken = g_keyMessagesTaken + int(events.size());
    // If the hook failed to install, nothing is sent and the result is false.
    return m_hook && sendKeys(events)
        && win32::test::PumpUntil([taken] { return g_keyMessagesTaken >= taken; });
}

bool Keyboard::tap(WORD virtualKey)
{
    return send({{virtualKey, true}, {virtualKey, false}});
}

bool Keyboard::tapEach(const std::vector<WORD> &virtualKeys)
{
    for (WORD key : virtualKeys) {
        if (!tap(key))
            return false;
    }
    return true;
}

WORD VirtualKeyOf(const KeyStroke &stroke)
{
    switch (stroke.key) {
    case EditKey::Digit:
        // Main-row digit keys have virtual-key codes equal to the characters '0' to '9', so the
        // digit converts directly.
        return WORD(stroke.digit);
    case EditKey::Period:
        return VK_OEM_PERIOD;
    case EditKey::Space:
        return VK_SPACE;
    case EditKey::Left:
        return VK_LEFT;
    case EditKey::Right:
        return VK_RIGHT;
    case EditKey::Backspace:
        return VK_BACK;
    case EditKey::Delete:
        return VK_DELETE;
    case EditKey::Shift:
        return VK_SHIFT;
    case EditKey::Control:
        return VK_CONTROL;
    case EditKey::Other:
        // A letter stands for a key that is neither a digit nor an edit key.
        return 'A';
    }
    // Reached only for a value outside the listed enumerators.
    return 'A';
}

std::vector<KeyEvent> PressOf(const KeyStroke &stroke)
{
    const WORD key = VirtualKeyOf(stroke);
    std::vector<KeyEvent> events;
    for (const auto &[held, modifier] :
         {std::pair{stroke.shift, WORD(VK_SHIFT)}, std::pair{stroke.control, WORD(VK_CONTROL)},
          std::pair{stroke.alt, WORD(VK_MENU)}}) {
        // This check keeps a modifier from being pressed twice. For example, a stroke whose key is
        // Shift with shift held yields a single Shift-down.
        if (held && modifier != key)
            events.push_back({modifier, true});
    }
    // The main key goes down last, after all of its held modifiers.
    events.push_back({key, true});
    return events;
}

std::vector<KeyEvent> ReleaseOf(const KeyStroke &stroke)
{
    return Released(PressOf(stroke));
}

std::vector<KeyEvent> Released(const std::vector<KeyEvent> &press)
{
    // Reversing releases the last-pressed key first: Shift-down, V-down becomes V-up, Shift-up.
    std::vector<KeyEvent> events(press.rbegin(), press.rend());
    for (KeyEvent &event : events)
        event.down = false;
    return events;
}

POINT ScreenPointOf(HWND window, POINT point)
{
    ClientToScreen(window, &point);
    return point;
}

bool ClickAt(HWND window, POINT point, DWORD downFlag, DWORD upFlag)
{
    const POINT at = ScreenPointOf(window, point);
    // The first event carries no button flag, so the button events that follow happen at a point
    // the pointer is already on.
    if (!sendMouseAt(0, at) || !sendMouseAt(downFlag, at) || !sendMouseAt(upFlag, at))
        return false;
    // The release is the last of the click: once no button is down, the click is handled.
    win32::test::PumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; });
    // This extra pumping lets the control handle whatever its handling of the release posted in
    // turn.
    win32::test::PumpFor(std::chrono::milliseconds(100));
    return true;
}

bool SetClipboardText(const wchar_t *text)
{
    // The size includes the terminating null: "ab" needs (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    std::memcpy(GlobalLock(memory), text, bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    // Emptying drops every format the clipboard held before, so only this text is left.
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // On success the system owns the memory, so it is freed here only when the clipboard refused
    // it.
    if (!put)
        GlobalFree(memory);
    return put;
}

EditRange RangeOf(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL reports the start no larger than the end, whichever end the caret is at.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {int(start), int(end)};
}

bool CaretIsAt(HWND edit, int position)
{
    POINT caret{};
    // EM_POSFROMCHAR packs client coordinates into the result. The x part is read as a signed
    // short so that negative positions keep their sign.
    const LRESULT point = SendMessageW(edit, EM_POSFROMCHAR, WPARAM(position), 0);
    // The caret may sit up to one pixel from the character's left edge.
    return GetFocus() == edit && GetCaretPos(&caret)
        && std::abs(caret.x - short(LOWORD(point))) <= 1;
}

} // namespace dialora::test
