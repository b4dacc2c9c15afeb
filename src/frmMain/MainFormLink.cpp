// The link to the host: the connection, the request cycle on the 10 ms timer and the
// request/reply texts.
#include "frmMain/MainForm.h"

#include "gauge/KemSMeter.h"
#include "platform/ClientSocket.h"
#include "platform/ErrorReport.h"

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

void TMainForm::OpenLink()
{
    RGXClient->Close();
    m_received.clear();
    ForgetUnaskedReplies();
    RequestPending = RequestAbandoned = false;
    ValueErrorReported[0] = ValueErrorReported[1] = false;
    if (RGXClient->Active())
        return;
    try {
        RGXClient->Open(HostAddress.isEmpty() ? QString::fromLatin1(kDesignAddress) : HostAddress,
                        HostPort);
    } catch (const std::exception &) {
        TText *status = KemSMeter1->Scale()->Text3();
        status->SetColor(clRed);
        status->SetValue(QStringLiteral("RGX not avaiable!"));
    }
}

void TMainForm::RGXClientConnect()
{
    if (!RGXClient->Connected())
        return;
    LinkReady = true;
    tmrTick.start();
    KemSMeter1->Scale()->Text3()->SetValue(QStringLiteral("RGX connected!"));
    InstallHostFollowing();
}

// The peer closed the link, or stopped reading what the meter sends.
void TMainForm::RGXClientDisconnect()
{
    tmrTick.stop();
    RGXClient->Close();
    ForgetUnaskedReplies();
    LinkReady = false;
    RequestPending = false;
}

void TMainForm::RGXClientError(int errorCode)
{
    KemSMeter1->Scale()->Text3()->SetValue(statusTextOf(errorCode));
    KemSMeter1->Scale()->Text5()->SetValue(QStringLiteral("Click Right Mouse button!"));
    LinkReady = false;
    RequestPending = false;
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

    ReadAcc += kTickIntervalMs;
    NeedleAcc += kTickIntervalMs;
    PeakAcc += kTickIntervalMs;
    if (RequestPending)
        WaitForReply();

    if (NeedleAcc >= TickRefreshNeedle) {
        MoveNeedles();
        NeedleAcc = 0;
    }
    if (ReadAcc >= TickReadFromRgx && LinkReady) {
        LinkReady = false;
        SendRequest();
        ReadAcc = 0;
    }
    if (PeakAcc >= TickResetPeak) {
        PeakResetDue = true;
        PeakAcc = 0;
    }
}

// A reply that is late, never comes or comes without its ';'. After the time-out the cycle
// stops waiting for it and clears what came of it. Bytes that came without a ';' were the
// host's answer, garbled: the cycle goes on. A reply of which nothing came may still come
// late: it counts as lost half a second later, so that a host that dropped it does not stop
// the cycle for good, while a host that is only late still answers before the next request
// reaches it.
void TMainForm::WaitForReply()
{
    ReplyAcc += kTickIntervalMs;
    if (!RequestAbandoned && ReplyAcc >= kReplyTimeoutMs) {
        const bool garbled = m_received.pendingSize() > 0;
        m_received.clear();
        CmdIndex = 0;
        RequestAbandoned = true;
        if (garbled)
            ReplyAcc = kReplyLostMs;
    }
    if (ReplyAcc >= kReplyLostMs) {
        RequestPending = RequestAbandoned = false;
        LinkReady = true;
    }
}

QByteArray TMainForm::RequestText() const
{
    return link::BuildRequest(Commands.value(CmdIndex), KemSMeter1->Idx());
}

void TMainForm::SendRequest()
{
    if (!RGXClient->Active() || RGXClient->SendText(RequestText()) < 0)
        return;
    RequestPending = true;
    RequestAbandoned = false;
    AwaitedReply = CmdIndex == 0 ? link::ReplyKind::Level : link::ReplyKind::Frequency;
    ReplyAcc = 0;
}

// Replies are handled in the order they came. Of the replies that answer no request only the
// newest of each kind is kept, as bytes, for ShowUnaskedReplies.
void TMainForm::ReceiveBytes(QByteArrayView bytes)
{
    m_received.append(bytes);
    QByteArrayView frame;
    while (m_received.takeReply(frame)) {
        const std::optional<link::ReplyKind> kind = link::FrameKind(frame);
        if (AnswersRequest(kind)) {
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
        ShowValue(*link::AcceptFrame(QByteArrayView(reply.bytes, link::kReplyLength)));
    }
}

void TMainForm::ForgetUnaskedReplies()
{
    m_unaskedTimer.stop();
    for (UnaskedReply &reply : m_unasked)
        reply.present = false;
}

// The reply the host owes comes next; anything it sends while it owes nothing, and a good
// reply of the other kind, answer nothing. A reply that fails the checks cannot say what it
// answers, so it is taken as the owed one.
bool TMainForm::AnswersRequest(std::optional<link::ReplyKind> kind) const
{
    return RequestPending && (!kind || *kind == AwaitedReply);
}

// The host has answered: a bad reply is dropped and a late one only updates the readout; both
// leave the next level request to the next tick.
void TMainForm::AnswerRequest(const std::optional<link::Reply> &reply)
{
    const bool abandoned = RequestAbandoned;
    RequestPending = RequestAbandoned = false;
    CmdIndex = 0;
    LinkReady = true;
    if (!reply)
        return;
    // The frequency reply completes the cycle; only the level reply asks for more.
    if (abandoned || reply->kind == link::ReplyKind::Frequency)
        ShowValue(*reply);
    else
        HandleLevelReply(*reply);
}

// A level reply moves the needles one step and asks for the frequency at once.
void TMainForm::HandleLevelReply(const link::Reply &reply)
{
    if (!ShowValue(reply))
        return;
    LinkReady = false;
    CmdIndex = 1;
    MoveNeedles();
    SendRequest();
}

// The readout of one reply's value; false when it does not convert. A value that does not
// convert is reported once: a host that keeps sending it would otherwise bring the error
// box back after every dismissal and keep the menu out of the user's reach.
bool TMainForm::ShowValue(const link::Reply &reply)
{
    bool &reported = ValueErrorReported[int(reply.kind)];
    try {
        if (reply.kind == link::ReplyKind::Level)
            HandleLevel(reply.field1, reply.field2, reply.value);
        else
            HandleFrequency(reply.field1, reply.field2, reply.value);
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
