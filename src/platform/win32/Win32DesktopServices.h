#pragma once

#include "platform/DesktopServices.h"
#include "platform/PostedMessageQueue.h"

#include <windows.h>

namespace dialora::win32 {

// The desktop services on the Windows API. Window handles are the top-level windows' HWNDs,
// which Windows keeps within 32 bits so that 32- and 64-bit programs can share them. A window
// may vanish at any time: queries about it then answer "nothing" (nullopt, 0, false or an
// empty title).
//
// Everything runs on the thread that creates the services, which must run a message loop
// (GetMessage/DispatchMessage, as every window thread does): posted messages, moves and the
// mouse hook are all told from that loop, through a message-only window of these services'
// own. The window procedures of the program need to forward nothing.
class Win32DesktopServices final : public DesktopServices
{
public:
    Win32DesktopServices();
    ~Win32DesktopServices() override;
    Win32DesktopServices(const Win32DesktopServices &) = delete;
    Win32DesktopServices &operator=(const Win32DesktopServices &) = delete;

    // The processes whose token names this program's user; those that cannot be opened to
    // ask (another user's, the system's) are left out. The start time is the process's
    // creation time in 100-ns ticks since 1601, which orders processes as their start did.
    std::vector<ProcessEntry> processSnapshot() const override;
    std::uint32_t currentProcessId() const override;

    std::vector<WindowHandle> topLevelWindows() const override;
    std::uint32_t windowProcessId(WindowHandle window) const override;
    // Minimised windows are visible, as Windows counts them.
    bool isWindowVisible(WindowHandle window) const override;
    std::string windowTitle(WindowHandle window) const override;
    // An empty `title` finds the first window without a title. Titles compare exactly, case
    // included, unlike FindWindow's own comparison.
    WindowHandle findWindow(const std::string &title) const override;
    // Watches one window at a time through the system's window events (destruction, change of
    // title, move or size) from its process: the first question about another window starts
    // watching that one.
    bool windowHasTitle(WindowHandle window, const std::string &title) override;
    // GetWindowRect's rectangle: on Windows 10 and later it includes the invisible resizing
    // border around a framed window. moveWindow takes the same rectangle.
    std::optional<WindowRect> windowRect(WindowHandle window) const override;
    bool moveWindow(WindowHandle window, const WindowRect &rect) override;
    void setMoveHandler(MoveHandler moved) override;

    Rect screenGeometry() const override;

    // Task-modal: the program's own windows wait while it is up.
    void messageBox(const std::string &text, const std::string &title) override;

    // This program's windows are those of this process.
    bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::uintptr_t lParam) override;
    void setMessageHandler(MessageHandler handler) override;

    // The system's low-level mouse hook. A process has one: setting it here takes it from
    // other services of the same process that had it.
    void setMouseHook(MouseHook hook) override;
    bool openDocument(const std::string &path) override;

private:
    static LRESULT CALLBACK wakeWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam);
    static LRESULT CALLBACK mouseHookProcedure(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK windowEventProcedure(HWINEVENTHOOK hook, DWORD event, HWND window,
                                              LONG object, LONG child, DWORD thread, DWORD time);

    void watchWindow(HWND window);
    void stopWatching();
    void handleWindowEvent(DWORD event, HWND window);
    void requestWake();
    void wake();
    void deliverPostedMessages();
    void removeMouseHook();

    HWND m_wakeWindow = nullptr;
    bool m_wakeRequested = false;
    PostedMessageQueue m_postedMessages;
    MessageHandler m_messageHandler;
    MoveHandler m_moveHandler;
    MouseHook m_mouseHook;
    HHOOK m_mouseHookHandle = nullptr;

    // The window windowHasTitle watches, whether it was there when last asked about, its
    // title, whether that must be read again because it changed, and whether a move of it is
    // still to be told.
    struct WatchedWindow {
        HWND window = nullptr;
        bool exists = false;
        std::string title;
        bool titleChanged = false;
        bool moveToTell = false;
    } m_watched;
    // Its moves and changes of title.
    HWINEVENTHOOK m_windowEventHook = nullptr;
};

} // namespace dialora::win32
