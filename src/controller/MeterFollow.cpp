// Following the host's window: the host is another program and tells the meter nothing when
// it moves, so the meter watches the mouse. While the user drags the host, the locked meter
// moves with the cursor; at the release the distance to the host is recorded.
//
// Where the mouse cannot be watched, the window system's word on the host's moves stands in:
// on a Wayland desktop the compositor moves a window dragged by its title bar itself, and
// programs running through XWayland see none of that drag's mouse events.
#include "controller/MeterController.h"

namespace dialora {

// A new installation replaces the one before, so each mouse
// event arrives once however often the link has connected.
void MeterController::installHostFollowing()
{
    m_services.setMouseHook([this](int code, std::uint32_t message, std::uintptr_t event) {
        mouseHookEvent(code, message, event);
    });
    m_services.setMessageHandler([this](const PostedMessage &message) { followMessage(message); });
    // The tick asks about the host's window all the time, so that is the window watched.
    m_services.setMoveHandler([this] { hostWindowMoved(); });
}

// Runs for every mouse event of the desktop: a posted message and nothing more, so that the
// handling waits for the event loop. The meter's window is searched by its caption only when
// it is not known: at first, after the window system gave it a new native window, or when the
// last message could not be posted.
void MeterController::mouseHookEvent(int code, std::uint32_t message, std::uintptr_t event)
{
    if (code < 0)
        return;
    if (!m_hookWindow)
        m_hookWindow = m_services.findWindow(m_caption);
    if (m_hookWindow && !m_services.postMessage(m_hookWindow, kFollowMessage, message, event))
        m_hookWindow = 0;
}

// The cursor is where it was at the event; the host's rectangle is read only for the
// messages that use it.
void MeterController::followMessage(const PostedMessage &message)
{
    if (!m_hostWindow || message.message != kFollowMessage)
        return;
    const Point cursor = mouseEventPosition(message.lParam);
    switch (message.wParam) {
    case LeftButtonDown:
        if (m_settings.WindowLocked) {
            const WindowRect host = m_services.windowRect(m_hostWindow).value_or(WindowRect{});
            m_follow.Press(cursor, m_window.windowPosition(), {host.left, host.top});
        }
        break;
    case MouseMove:
        if (m_follow.Active() && m_settings.WindowLocked)
            followHost(cursor);
        break;
    case LeftButtonUp:
        if (m_follow.Release())
            updateHostOffset();
        break;
    default:
        break;
    }
}

void MeterController::followHost(Point cursor)
{
    const WindowRect host = m_services.windowRect(m_hostWindow).value_or(WindowRect{});
    if (const auto to = m_follow.Move(cursor, {host.left, host.top}))
        moveTo(
            meter::KeepOnScreen(to->x, to->y, m_window.windowSize(), m_services.screenGeometry()));
}

// A press that is followed, or a drag by the gauge, decides alone where the meter goes; the
// recorded distance stays as it was.
void MeterController::hostWindowMoved()
{
    if (!m_settings.WindowLocked || m_follow.Active() || m_drag.Active())
        return;
    if (const auto host = m_services.windowRect(m_hostWindow))
        placeBesideHost(*host);
}

} // namespace dialora
