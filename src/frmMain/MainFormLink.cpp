// The link to the host: the connection, the request cycle on the 10 ms timer and the
// request/reply texts.
#include "frmMain/MainForm.h"

#include "controls/KemSMeter.h"
#include "platform/qt/ClientSocket.h"
#include "platform/qt/ErrorReport.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace dialora {

namespace {

// Used only while no host address is configured.
constexpr char kDesignAddress[] = "192.168.0.10";
constexpr int kTickIntervalMs = 10;

QString statusTextOf(int errorCode)
{
    switch (errorCode) {
    case SocketErrorCode::AddressNotAvailable:
        return QStringLiteral("Socket Error");
    case SocketErrorCode::TimedOut:
        return QStringLiteral("Socket TimeOut");
    case SocketErrorCode::ConnectionRefused:
        return QStringLiteral("Check Ip Addr.");
    default:
        return QString();
    }
}

} // namespace

void TMainForm::ConfigureLink()
{
    RGXClient = new TClientSocket(this);
    RGXClient->OnConnect = [this] { RGXClientConnect(); };
    RGXClient->OnDisconnect = [this] { RGXClientDisconnect(); };
    RGXClient->OnRead = [this] { RGXClientRead(); };
    RGXClient->OnError = [this](int errorCode) { RGXClientError(errorCode); };

    tmrTick.setInterval(kTickIntervalMs);
    tmrTick.setTimerType(Qt::PreciseTimer);
    connect(&tmrTick, &QTimer::timeout, this, &TMainForm::tmrTickTimer);
    m_unaskedTimer.setSingleShot(true);
    m_unaskedTimer.setInterval(kTickIntervalMs);
    connect(&m_unaskedTimer, &QTimer::timeout, this, &TMainForm::ShowUnaskedReplies);
}

// The tick runs from the first open to the close: while the link is down it still watches
// the host's window, steps the needles and opens the link again.
void TMainForm::OpenLink()
{
    if (!tmrTick.isActive())
        tmrTick.start();
    RGXClient->Close();
    m_received.clear();
    ForgetUnaskedReplies();
    Cycle.linkOpening();
    ValueErrorReported[0] = ValueErrorReported[1] = false;
    if (RGXClient->Active())
        return;
    try {
        RGXClient->Open(HostAddress.empty() ? std::string(kDesignAddress) : HostAddress, HostPort);
    } catch (const std::exception &) {
        TText *status = KemSMeter1->Scale()->Text3();
        status->SetColor(clRed);
        status->SetValue("RGX not avaiable!");
        Cycle.linkLost();
    }
}

void TMainForm::RGXClientConnect()
{
    if (!RGXClient->Connected())
        return;
    Cycle.linkConnected();
    KemSMeter1->Scale()->Text3()->SetValue("RGX connected!");
    InstallHostFollowing();
}

// The peer closed or reset the link, or stopped reading what the meter sends. The last
// reading is not shown as if it were live: the status says the link is gone, the level needle
// sinks to rest, and the tick opens the link again.
void TMainForm::RGXClientDisconnect()
{
    RGXClient->Close();
    ForgetUnaskedReplies();
    ShowLinkTrouble(QStringLiteral("RGX link lost!"));
    Needles.LevelTarget = readout::kFloorDbm;
}

void TMainForm::RGXClientError(int errorCode)
{
    ShowLinkTrouble(statusTextOf(errorCode));
}

// The status line says what went wrong; the frequency line points to the menu's setup.
void TMainForm::ShowLinkTrouble(const QString &status)
{
    KemSMeter1->Scale()->Text3()->SetValue(status.toStdString());
    KemSMeter1->Scale()->Text5()->SetValue("Click Right Mouse button!");
    Cycle.linkLost();
}

void TMainForm::RGXClientRead()
{
    ReceiveBytes(RGXClient->Receive());
}

void TMainForm::tmrTickTimer()
{
    if (HostWindow && !m_services.windowHasTitle(HostWindow, HostTitle))
        HostWindow = m_services.findWindow(HostTitle);
    if (!HostWindow) {
        close(); // the meter is gone: nothing is left to poll or to move
        return;
    }

    Needles.beginTick(kTickIntervalMs);
    const link::TickWork work = Cycle.tick(kTickIntervalMs, m_received.pendingSize() > 0,
                                           {TickReadFromRgx, TickRefreshNeedle});
    if (work.reopenLink)
        OpenLink();
    if (work.clearUnfinishedBytes)
        m_received.clear();
    if (work.moveNeedles)
        MoveNeedles();
    if (work.sendRequest)
        SendRequest();
    Needles.endTick(TickResetPeak);
}

std::string TMainForm::RequestText() const
{
    return link::BuildRequest(Cycle.command(), KemSMeter1->Idx());
}

void TMainForm::SendRequest()
{
    if (!RGXClient->Active() || RGXClient->SendText(RequestText()) < 0)
        return;
    Cycle.requestSent();
}

// Replies are handled in the order they came. Of the replies that answer no request only the
// newest of each kind is kept, as bytes, for ShowUnaskedReplies.
void TMainForm::ReceiveBytes(std::string_view bytes)
{
    m_received.append(bytes);
    std::string_view frame;
    while (m_received.takeReply(frame)) {
        const std::optional<link::ReplyKind> kind = link::FrameKind(frame);
        if (Cycle.answers(kind)) {
            if (kind)
                m_unasked[int(*kind)].present = false; // older than the answer
            AnswerRequest(link::AcceptFrame(frame));
        } else if (kind) {
            m_unasked[int(*kind)].present = true;
            std::copy(frame.begin(), frame.end(), m_unasked[int(*kind)].bytes);
            if (!m_unaskedTimer.isActive())
                m_unaskedTimer.start();
        }
    }
}

void TMainForm::ShowUnaskedReplies()
{
    for (UnaskedReply &reply : m_unasked) {
        if (!reply.present)
            continue;
        reply.present = false;
        ShowValue(*link::AcceptFrame(std::string_view(reply.bytes, link::kReplyLength)));
    }
}

void TMainForm::ForgetUnaskedReplies()
{
    m_unaskedTimer.stop();
    for (UnaskedReply &reply : m_unasked)
        reply.present = false;
}

// A level reply in time moves the needles one step and asks for the frequency at once.
void TMainForm::AnswerRequest(const std::optional<link::Reply> &reply)
{
    switch (Cycle.answer(reply ? std::optional(reply->kind) : std::nullopt)) {
    case link::AnswerUse::Drop:
        break;
    case link::AnswerUse::Show:
        ShowValue(*reply);
        break;
    case link::AnswerUse::ShowThenFollowUp:
        if (!ShowValue(*reply))
            break;
        Cycle.startFollowUp();
        MoveNeedles();
        SendRequest();
        break;
    }
}

// The readout of one reply's value; false when it does not convert. A value that does not
// convert is reported once: a host that keeps sending it would otherwise bring the error
// box back after every dismissal and keep the menu out of the user's reach.
bool TMainForm::ShowValue(const link::Reply &reply)
{
    bool &reported = ValueErrorReported[int(reply.kind)];
    try {
        if (reply.kind == link::ReplyKind::Level)
            HandleLevel(reply.field1, reply.field2, QString::fromLatin1(reply.value));
        else
            HandleFrequency(reply.field1, reply.field2, QString::fromLatin1(reply.value));
    } catch (...) {
        // Marked first: the box runs its own event loop, in which more values come in.
        if (!std::exchange(reported, true))
            ShowException(std::current_exception());
        return false;
    }
    reported = false;
    emit replyHandled(reply.kind);
    return true;
}

} // namespace dialora
