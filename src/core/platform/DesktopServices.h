#pragma once

#include "geometry/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialora {

// An opaque top-level window of the desktop; 0 means "no window".
using WindowHandle = std::uint32_t;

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
    std::uint32_t pid = 0;
    std::vector<std::string> exeNames; // UTF-8
    // When the process started, in clock ticks since boot; orders processes by their start.
    std::uint64_t startTime = 0;
};

// The number of the private message that a copy's mouse hook posts to its own window.
inline constexpr std::uint32_t kFollowMessage = 1735;

// The mouse message numbers of the hook.
enum MouseMessage : std::uint32_t {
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
constexpr std::uintptr_t mouseEventParameter(Point position)
{
    return std::uintptr_t(std::uint32_t(position.x))
        | std::uintptr_t(std::uint64_t(std::uint32_t(position.y)) << 32);
}

constexpr Point mouseEventPosition(std::uintptr_t parameter)
{
    return {std::int32_t(std::uint32_t(parameter)),
            std::int32_t(std::uint32_t(std::uint64_t(parameter) >> 32))};
}

struct PostedMessage {
    WindowHandle window = 0;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::uintptr_t lParam = 0;
};

// The operating-system services the meter calls directly: processes, top-level windows of
// other programs, the cursor, message boxes and posted messages. Each platform implements
// them (X11 on Linux); unit tests hand the meter a fake. Texts are UTF-8.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    // Every running process of this program's user, in the order the system lists them.
    // Processes that have ended but are not yet reaped (zombies) are not running.
    virtual std::vector<ProcessEntry> processSnapshot() const = 0;
    // The id of this program's own process.
    virtual std::uint32_t currentProcessId() const = 0;

    // Top-level windows in Z order from the top, hidden ones included.
    virtual std::vector<WindowHandle> topLevelWindows() const = 0;
    virtual std::uint32_t windowProcessId(WindowHandle window) const = 0;
    virtual bool isWindowVisible(WindowHandle window) const = 0;
    virtual std::string windowTitle(WindowHandle window) const = 0;
    // The first top-level window whose title equals `title` exactly, or 0.
    virtual WindowHandle findWindow(const std::string &title) const = 0;
    // Whether `window` still exists and carries exactly `title`. Meant to be asked often: the
    // answer comes from the notices the window system sends about the window, so asking costs
    // no query while nothing changes.
    virtual bool windowHasTitle(WindowHandle window, const std::string &title) = 0;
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
    virtual Rect screenGeometry() const = 0;

    // A modal box with one OK button and no owner window; returns when it is dismissed.
    virtual void messageBox(const std::string &text, const std::string &title) = 0;
    // Queues `message` to `window`, one of this program's own windows, for the handler set
    // with setMessageHandler, which receives it from the event loop. Gives false, and queues
    // nothing, for any other window: no other program can post this program a message, nor
    // the other way round. A mouse move queued right after another replaces it, so a burst of
    // motion is handled once, at its last position.
    virtual bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::uintptr_t lParam) = 0;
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
    using MouseHook = std::function<void(int code, std::uint32_t message, std::uintptr_t event)>;
    virtual void setMouseHook(MouseHook hook) = 0;

    // Opens a document in the desktop's viewer for its kind; false when that fails.
    virtual bool openDocument(const std::string &path) = 0;
};

// Whether `entry` runs the executable called `exeName`. Names compare case-sensitively; a
// Windows name "X.exe" also matches a native executable "X".
bool processRunsExecutable(const ProcessEntry &entry, std::string_view exeName);

} // namespace dialora
