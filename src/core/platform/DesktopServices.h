#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace dialora {

// An opaque top-level window of the desktop; 0 means "no window".
using WindowHandle = quint32;

// A window's outer rectangle in screen pixels; right and bottom lie just outside it.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const WindowRect &, const WindowRect &) = default;
};

// One running process and the executable names it can be known by. A native program has
// one name; a program run through a loader (a Windows program under Wine) also carries the
// name of its own executable as given on its command line.
struct ProcessEntry {
    quint32 pid = 0;
    QStringList exeNames;
    // When the process started, in clock ticks since boot; orders processes by their start.
    quint64 startTime = 0;
};

// The number of the private message that a copy's mouse hook posts to its own window.
inline constexpr quint32 kFollowMessage = 1735;

// The mouse message numbers of the hook.
enum MouseMessage : quint32 {
    MouseMove = 512,
    LeftButtonDown = 513,
    LeftButtonUp = 514,
    RightButtonDown = 516,
    RightButtonUp = 517,
    MiddleButtonDown = 519,
    MiddleButtonUp = 520,
    MouseWheel = 522,
    OtherButtonDown = 523,
    OtherButtonUp = 524,
};

// The hook's event parameter: where the pointer was when the event happened, in screen
// pixels. Reading the cursor later, when a message is handled, would give where it is by then.
constexpr quintptr mouseEventParameter(QPoint position)
{
    return quintptr(quint32(position.x())) | quintptr(quint64(quint32(position.y())) << 32);
}

constexpr QPoint mouseEventPosition(quintptr parameter)
{
    return {qint32(quint32(parameter)), qint32(quint32(quint64(parameter) >> 32))};
}

struct PostedMessage {
    WindowHandle window = 0;
    quint32 message = 0;
    quintptr wParam = 0;
    quintptr lParam = 0;
};

// The operating-system services the main window calls directly: processes, top-level windows
// of other programs, the cursor, message boxes and posted messages. The program uses the X11
// implementation; unit tests hand the main window a fake.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Every running process of this program's user, in the order the system lists them.
    // Processes that have ended but are not yet reaped (zombies) are not running.
    virtual QList<ProcessEntry> processSnapshot() const = 0;
    // The id of this program's own process.
    virtual quint32 currentProcessId() const = 0;

    // Top-level windows in Z order from the top, hidden ones included.
    virtual QList<WindowHandle> topLevelWindows() const = 0;
    virtual quint32 windowProcessId(WindowHandle window) const = 0;
    virtual bool isWindowVisible(WindowHandle window) const = 0;
    virtual QString windowTitle(WindowHandle window) const = 0;
    // The first top-level window whose title equals `title` exactly, or 0.
    virtual WindowHandle findWindow(const QString &title) const = 0;
    // Whether `window` still exists and carries exactly `title`. Meant to be asked often: the
    // answer comes from the notices the window system sends about the window, so asking costs
    // no query while nothing changes.
    virtual bool windowHasTitle(WindowHandle window, const QString &title) = 0;
    // The outer rectangle (frame included) in screen pixels; nothing when it cannot be read.
    virtual std::optional<WindowRect> windowRect(WindowHandle window) const = 0;
    // Places the outer rectangle of another program's window.
    virtual bool moveWindow(WindowHandle window, const WindowRect &rect) = 0;
    // Calls `moved` from the event loop after the window system has told that the window
    // windowHasTitle watches (the one it was last asked about) moved or changed its size; a
    // burst of such notices is told once. Mouse events that came before the move have been
    // through the mouse hook, and what the hook posted for them has been handled, by the time
    // `moved` runs. Setting a handler replaces the one before.
    using MoveHandler = std::function<void()>;
    virtual void setMoveHandler(MoveHandler moved) = 0;

    // The primary monitor's rectangle in screen pixels. Screen pixels span all monitors, so
    // the primary one need not start at (0, 0).
    virtual QRect screenGeometry() const = 0;

    // A modal box with one OK button and no owner window; returns when it is dismissed.
    virtual void messageBox(const QString &text, const QString &title) = 0;

    // Queues `message` to `window`, one of this program's own windows, for the handler set
    // with setMessageHandler, which receives it from the event loop. Gives false, and queues
    // nothing, for any other window: no other program can post this program a message, nor
    // the other way round. A mouse move queued right after another replaces it, so a burst of
    // motion is handled once, at its last position.
    virtual bool postMessage(WindowHandle window, quint32 message, quintptr wParam,
                             quintptr lParam) = 0;
    using MessageHandler = std::function<void(const PostedMessage &)>;
    virtual void setMessageHandler(MessageHandler handler) = 0;

    // The low-level mouse hook: called for the mouse events of the whole desktop with a code
    // (0 or more: an event to look at), the mouse message number and the event parameter
    // (mouseEventPosition reads it). Motion may go untold while no button is held; a button
    // event is then preceded by a move to where it happened. The hook only watches: the event
    // goes on to its window whatever the hook does. Setting a hook replaces the one before, so
    // there is never more than one.
    // Whatever the hook posts for an event is handled before this program's own windows see
    // a button press that follows that event.
    using MouseHook = std::function<void(int code, quint32 message, quintptr event)>;
    virtual void setMouseHook(MouseHook hook) = 0;

    // Opens a document in the desktop's viewer for its kind; false when that fails.
    virtual bool openDocument(const QString &path) = 0;
};

// Whether `entry` runs the executable called `exeName`. Names compare case-sensitively; a
// Windows name "X.exe" also matches a native executable "X".
bool processRunsExecutable(const ProcessEntry &entry, const QString &exeName);

} // namespace dialora
