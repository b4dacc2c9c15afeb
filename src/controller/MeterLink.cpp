// The link to the host: the connection, the request cycle on the 10 ms tick and the
// request/reply texts.
#include "controller/MeterController.h"

#include "gauge/SMeterGauge.h"
#include "numeric/Convert.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace dialora {

namespace {

// Used only while no host address is configured.
constexpr char kDesignAddress[] = "192.168.0.10";

std::string statusTextOf(int errorCode)
{
    switch (errorCode) {
    case SocketErrorCode::AddressNotAvailable:
        return "Socket Error";
    case SocketErrorCode::TimedOut:
        return "Socket TimeOut";
    case SocketErrorCode::ConnectionRefused:
        return "Check Ip Addr.";
    default:
        return {};
    }
}

} // namespace

// The tick runs from the first open to the close: while the link is down it still watches
// the host's window, steps the needles and opens the link again.
void MeterController::openLink()
{
    if (!m_window.timerActive(MeterTimer::Tick))
        m_window.runTimer(MeterTimer::Tick, kTickIntervalMs);
    m_socket.Close();
    m_received.clear();
    forgetUnaskedReplies();
    m_cycle.linkOpening();
    m_valueErrorReported[0] = m_valueErrorReported[1] = false;
    if (m_socket.Active())
        return;
    try {
        m_socket.Open(m_settings.HostAddress.empty() ? std::string(kDesignAddress)
                                                     : m_settings.HostAddress,
                      m_settings.HostPort);
    } catch (const std::exception &) {
        TText *status = m_gauge.Scale()->Text3();
        status->SetColor(clRed);
        status->SetValue("RGX not avaiable!");
        m_cycle.linkLost();
    }
}

void MeterController::socketConnected()
{
    if (!m_socket.Connected())
        return;
    m_cycle.linkConnected();
    m_gauge.Scale()->Text3()->SetValue("RGX connected!");
    installHostFollowing();
}

// The peer closed or reset the link, or stopped reading what the meter sends. The last
// reading is not shown as if it were live: the status says the link is gone, the level needle
// sinks to rest, and the tick opens the link again.
void MeterController::socketDisconnected()
{
    m_socket.Close();
    forgetUnaskedReplies();
    showLinkTrouble("RGX link lost!");
    m_needles.LevelTarget = readout::kFloorDbm;
}

void MeterController::socketError(int errorCode)
{
    showLinkTrouble(statusTextOf(errorCode));
}

// The status line says what went wrong; the frequency line points to the menu's setup.
void MeterController::showLinkTrouble(const std::string &status)
{
    m_gauge.Scale()->Text3()->SetValue(status);
    m_gauge.Scale()->Text5()->SetValue("Click Right Mouse button!");
    m_cycle.linkLost();
}

void MeterController::timerFired(MeterTimer timer)
{
    if (timer == MeterTimer::Tick)
        tick();
    else
        showUnaskedReplies();
}

void MeterController::tick()
{
    if (m_hostWindow && !m_services.windowHasTitle(m_hostWindow, m_hostTitle))
        m_hostWindow = m_services.findWindow(m_hostTitle);
    if (!m_hostWindow) {
        m_window.closeWindow(); // the meter is gone: nothing is left to poll or to move
        return;
    }

    m_needles.beginTick(kTickIntervalMs);
    const link::TickWork work =
        m_cycle.tick(kTickIntervalMs, m_received.pendingSize() > 0,
                     {m_settings.TickReadFromRgx, m_settings.TickRefreshNeedle});
    if (work.reopenLink)
        openLink();
    if (work.clearUnfinishedBytes)
        m_received.clear();
    if (work.moveNeedles)
        moveNeedles();
    if (work.sendRequest)
        sendRequest();
    m_needles.endTick(m_settings.TickResetPeak);
}

std::string MeterController::requestText() const
{
    return link::BuildRequest(m_cycle.command(), m_gauge.Idx());
}

void MeterController::sendRequest()
{
    if (!m_socket.Active() || m_socket.SendText(requestText()) < 0)
        return;
    m_cycle.requestSent();
}

// Replies are handled in the order they came. Of the replies that answer no request only the
// newest of each kind is kept, as bytes, for showUnaskedReplies.
void MeterController::receiveBytes(std::string_view bytes)
{
    m_received.append(bytes);
    std::string_view frame;
    while (m_received.takeReply(frame)) {
        const std::optional<link::ReplyKind> kind = link::FrameKind(frame);
        if (m_cycle.answers(kind)) {
            if (kind)
                m_unasked[int(*kind)].present = false; // older than the answer
            answerRequest(link::AcceptFrame(frame));
        } else if (kind) {
            m_unasked[int(*kind)].present = true;
            std::copy(frame.begin(), frame.end(), m_unasked[int(*kind)].bytes);
            if (!m_window.timerActive(MeterTimer::UnaskedReplies))
                m_window.runTimer(MeterTimer::UnaskedReplies, kTickIntervalMs);
        }
    }
}

void MeterController::showUnaskedReplies()
{
    for (UnaskedReply &reply : m_unasked) {
        if (!reply.present)
            continue;
        reply.present = false;
        showValue(*link::AcceptFrame(std::string_view(reply.bytes, link::kReplyLength)));
    }
}

void MeterController::forgetUnaskedReplies()
{
    m_window.stopTimer(MeterTimer::UnaskedReplies);
    for (UnaskedReply &reply : m_unasked)
        reply.present = false;
}

// A level reply in time moves the needles one step and asks for the frequency at once.
void MeterController::answerRequest(const std::optional<link::Reply> &reply)
{
    switch (m_cycle.answer(reply ? std::optional(reply->kind) : std::nullopt)) {
    case link::AnswerUse::Drop:
        break;
    case link::AnswerUse::Show:
        showValue(*reply);
        break;
    case link::AnswerUse::ShowThenFollowUp:
        if (!showValue(*reply))
            break;
        m_cycle.startFollowUp();
        moveNeedles();
        sendRequest();
        break;
    }
}

// The readout of one reply's value; false when it does not convert. A value that does not
// convert is reported once: a host that keeps sending it would otherwise bring the error
// box back after every dismissal and keep the menu out of the user's reach.
bool MeterController::showValue(const link::Reply &reply)
{
    bool &reported = m_valueErrorReported[int(reply.kind)];
    try {
        if (reply.kind == link::ReplyKind::Level)
            handleLevel(Latin1ToUtf8(reply.value));
        else
            handleFrequency(Latin1ToUtf8(reply.value));
    } catch (...) {
        // Marked first: the report may run an event loop of its own, in which more values
        // come in.
        if (!std::exchange(reported, true))
            m_window.reportError(std::current_exception());
        return false;
    }
    reported = false;
    m_window.replyShown(reply.kind);
    return true;
}

} // namespace dialora
