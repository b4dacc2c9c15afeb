// Following the host's window: the host is another program and tells the meter nothing when
// it moves, so the meter watches the mouse. While the user drags the host, the locked meter
// moves with the cursor; at the release the distance to the host is recorded.
#include "frmMain/MainForm.h"

namespace dialora {

namespace {

enum MouseMessage : quintptr { MouseMove = 512, LeftButtonDown = 513, LeftButtonUp = 514 };

} // namespace

// Installed by every connect; a new installation replaces the one before, so each mouse
// event arrives once however often the link has connected.
void TMainForm::InstallHostFollowing()
{
    m_services.setMouseHook([this](int code, quint32 message, quintptr event) {
        MouseHookProc(code, message, event);
    });
    m_services.setMessageHandler([this](const PostedMessage &message) { AppMessage(message); });
}

// Runs for every mouse event of the desktop: only a search and a posted message, so that the
// handling waits for the event loop and the mouse never waits for the meter.
void TMainForm::MouseHookProc(int code, quint32 message, quintptr event)
{
    if (code < 0)
        return;
    if (const WindowHandle meter = m_services.findWindow(CaptionCopy))
        m_services.postMessage(meter, kFollowMessage, message, event);
}

void TMainForm::AppMessage(const PostedMessage &message)
{
    if (!HostWindow || message.message != kFollowMessage)
        return;
    const WindowRect host = m_services.windowRect(HostWindow).value_or(WindowRect{});
    const QPoint cursor = m_services.cursorPos();
    switch (message.wParam) {
    case LeftButtonDown:
        if (WindowLocked) {
            Following = true;
            FollowGrab = cursor - pos();
            FollowHostStart = {host.left, host.top};
        }
        break;
    case MouseMove:
        // Only once the host has left its place in both directions: a click or a drag of
        // something else moves nothing.
        if (Following && WindowLocked && host.left != FollowHostStart.x()
            && host.top != FollowHostStart.y()) {
            int left = cursor.x() - FollowGrab.x();
            int top = cursor.y() - FollowGrab.y();
            KeepOnScreen(left, top);
            move(left, top);
        }
        break;
    case LeftButtonUp:
        if (Following) {
            Following = false;
            UpdateHostOffset();
        }
        break;
    default:
        break;
    }
}

} // namespace dialora
