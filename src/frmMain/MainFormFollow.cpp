// Following the host's window: the host is another program and tells the meter nothing when
// it moves, so the meter watches the mouse. While the user drags the host, the locked meter
// moves with the cursor; at the release the distance to the host is recorded.
//
// Where the mouse cannot be watched, the window system's word on the host's moves stands in:
// on a Wayland desktop the compositor moves a window dragged by its title bar itself, and
// programs running through XWayland see none of that drag's mouse events.
#include "frmMain/MainForm.h"

#include <QEvent>

namespace dialora {

// Installed by every connect; a new installation replaces the one before, so each mouse
// event arrives once however often the link has connected.
void TMainForm::InstallHostFollowing()
{
    m_services.setMouseHook([this](int code, std::uint32_t message, std::uintptr_t event) {
        MouseHookProc(code, message, event);
    });
    m_services.setMessageHandler([this](const PostedMessage &message) { AppMessage(message); });
    // The tick asks about the host's window all the time, so that is the window watched.
    m_services.setMoveHandler([this] { HostWindowMoved(); });
}

// Runs for every mouse event of the desktop: a posted message and nothing more, so that the
// handling waits for the event loop. The meter's window is searched by its caption only when
// the caption or the window changed, or the last message could not be posted.
void TMainForm::MouseHookProc(int code, std::uint32_t message, std::uintptr_t event)
{
    if (code < 0)
        return;
    if (m_hookTarget.caption != CaptionCopy || !m_hookTarget.window)
        m_hookTarget = {CaptionCopy, m_services.findWindow(CaptionCopy.toStdString())};
    if (m_hookTarget.window
        && !m_services.postMessage(m_hookTarget.window, kFollowMessage, message, event))
        m_hookTarget.window = 0;
}

// The cursor is where it was at the event; the host's rectangle is read only for the
// messages that use it.
void TMainForm::AppMessage(const PostedMessage &message)
{
    if (!HostWindow || message.message != kFollowMessage)
        return;
    const Point cursor = mouseEventPosition(message.lParam);
    switch (message.wParam) {
    case LeftButtonDown:
        if (WindowLocked) {
            const WindowRect host = m_services.windowRect(HostWindow).value_or(WindowRect{});
            Follow.Press(cursor, {x(), y()}, {host.left, host.top});
        }
        break;
    case MouseMove:
        if (Follow.Active() && WindowLocked)
            FollowHost(cursor);
        break;
    case LeftButtonUp:
        if (Follow.Release())
            UpdateHostOffset();
        break;
    default:
        break;
    }
}

void TMainForm::FollowHost(Point cursor)
{
    const WindowRect host = m_services.windowRect(HostWindow).value_or(WindowRect{});
    if (const auto to = Follow.Move(cursor, {host.left, host.top}))
        MoveTo(meter::KeepOnScreen(to->x, to->y, {width(), height()}, m_services.screenGeometry()));
}

// A press that is followed, or a drag by the gauge, decides alone where the meter goes; the
// recorded distance stays as it was.
void TMainForm::HostWindowMoved()
{
    if (!WindowLocked || Follow.Active() || Drag.Active())
        return;
    if (const auto host = m_services.windowRect(HostWindow))
        PlaceBesideHost(*host);
}

bool TMainForm::event(QEvent *event)
{
    // Qt may give the window a new native window; the hook then has to find it again.
    if (event->type() == QEvent::WinIdChange)
        m_hookTarget.window = 0;
    return QWidget::event(event);
}

} // namespace dialora
