#pragma once

#include "platform/DesktopServices.h"
#include "platform/PostedMessageQueue.h"

#include <QObject>

#include <xcb/xcb.h>

#include <array>
#include <memory>

class QSocketNotifier;

namespace dialora {

class PressOrderFilter;
class X11MouseHook;

// The desktop services on X11, through a connection of their own to the display. Window
// handles are the client windows that programs create, not the frames a window manager puts
// around them. A window may vanish at any time: queries about it then answer "nothing"
// (nullopt, 0, false or an empty title), and no X error ever ends the program.
class X11DesktopServices final : public DesktopServices
{
public:
    // Connects to `displayName`, or to the display in DISPLAY when it is empty. Returns
    // nothing when the display cannot be opened and puts a one-line reason into `error`.
    static std::unique_ptr<X11DesktopServices> connect(QString *error,
                                                       const QByteArray &displayName = {});
    ~X11DesktopServices() override;

    std::vector<ProcessEntry> processSnapshot() const override;
    std::uint32_t currentProcessId() const override;

    // Override-redirect windows (menus, tooltips) are listed like any other: they are
    // top-level windows of their programs.
    std::vector<WindowHandle> topLevelWindows() const override;
    std::uint32_t windowProcessId(WindowHandle window) const override;
    // A window that a window manager has taken on is visible while it is shown or minimised
    // (also on another virtual desktop); any other window while it is mapped.
    bool isWindowVisible(WindowHandle window) const override;
    std::string windowTitle(WindowHandle window) const override;
    // An empty `title` finds the first window without a title, as on Windows.
    WindowHandle findWindow(const std::string &title) const override;
    // Watches one window at a time: the first question about another window starts
    // watching that one.
    bool windowHasTitle(WindowHandle window, const std::string &title) override;
    std::optional<WindowRect> windowRect(WindowHandle window) const override;
    bool moveWindow(WindowHandle window, const WindowRect &rect) override;
    // Told by the window system's configure notices: a window manager sends the window one
    // with its place on the screen each time it moves the window's frame, and the window gets
    // one of its own when its size changes or, without a manager, when it moves. From the
    // first call on, this connection is read as its notices come.
    void setMoveHandler(MoveHandler moved) override;

    // The monitor RandR marks primary, else the one showing the primary output, else the
    // first; the whole root window when the server knows no monitors.
    Rect screenGeometry() const override;

    void messageBox(const std::string &text, const std::string &title) override;

    // This program's windows are the top-level windows of its QGuiApplication; messages are
    // handled from its event loop.
    bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::uintptr_t lParam) override;
    void setMessageHandler(MessageHandler handler) override;

    // Needs the display to record device events; without that the hook is never called.
    // Must be set after the QGuiApplication is created.
    void setMouseHook(MouseHook hook) override;
    bool openDocument(const std::string &path) override;

    // The X server has gone away under the connection (a crash, a logout that ended it).
    bool displayLost() const { return xcb_connection_has_error(m_connection) != 0; }

private:
    struct Atoms {
        xcb_atom_t wmState;
        xcb_atom_t netWmName;
        xcb_atom_t utf8String;
        xcb_atom_t netWmPid;
        xcb_atom_t netFrameExtents;
        xcb_atom_t netSupportingWmCheck;
        xcb_atom_t netMoveResizeWindow;
    };
    struct FrameExtents {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };

    X11DesktopServices(xcb_connection_t *connection, int screenNumber, QByteArray displayName);

    static Atoms internAtoms(xcb_connection_t *connection);
    static bool listsMonitors(xcb_connection_t *connection);
    QList<bool> carryWmState(const QList<xcb_window_t> &windows) const;
    QList<xcb_window_t> clientWindowsOf(const QList<xcb_window_t> &windows) const;
    QStringList titlesOf(const QList<xcb_window_t> &windows) const;
    bool isWindowManagerRunning() const;
    bool isManaged(xcb_window_t window) const;
    std::optional<Rect> primaryMonitor() const;
    FrameExtents frameExtents(xcb_window_t window) const;
    void watchWindow(xcb_window_t window);
    void readWindowNotices();
    void readQueuedWindowNotices();
    void handleWindowNotice(const xcb_generic_event_t &event);
    void noteWindowMoved();
    void tellWindowMoved();
    quint32 processIdFromResources(xcb_window_t window) const;
    bool askWindowManagerToMove(xcb_window_t window, const WindowRect &rect);
    bool configureWindow(xcb_window_t window, const WindowRect &rect, int borderWidth);
    bool sendClientMessage(xcb_window_t destination, uint32_t eventMask, xcb_window_t window,
                           xcb_atom_t type, const std::array<uint32_t, 5> &data);
    void deliverPostedMessages();
    void catchUpWithMouseHook();

    xcb_connection_t *const m_connection;
    const xcb_window_t m_root;
    const Atoms m_atoms;
    const bool m_listsMonitors;
    const QByteArray m_displayName;
    std::unique_ptr<X11MouseHook> m_mouseHook;
    std::unique_ptr<PressOrderFilter> m_pressOrderFilter;

    PostedMessageQueue m_postedMessages;
    MessageHandler m_messageHandler;
    bool m_readingMouseHook = false;
    // Owns the queued deliveries of posted messages, so none outlives these services.
    QObject m_deliveries;

    // The window windowHasTitle watches, what it knows of it, whether its title must be read
    // again because it changed, and whether a move of it is still to be told.
    struct WatchedWindow {
        xcb_window_t window = XCB_WINDOW_NONE;
        bool exists = false;
        std::string title;
        bool titleChanged = false;
        bool moveToTell = false;
    } m_watched;
    MoveHandler m_moveHandler;
    // Reads this connection's notices as they come, once moves are watched.
    std::unique_ptr<QSocketNotifier> m_noticeReader;
};

} // namespace dialora
