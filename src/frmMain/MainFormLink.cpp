// The link to the host: the connection, the request cycle on the 10 ms timer and the
// request/reply texts.
#include "frmMain/MainForm.h"

#include "gauge/KemSMeter.h"
#include "platform/ClientSocket.h"
#include "platform/ErrorReport.h"

namespace dialora {

namespace {

// Used only while no host address is configured.
constexpr char kDesignAddress[] = "192.168.0.10";
constexpr int kDesignPort = 6969;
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
    RGXClient->Address = QString::fromLatin1(kDesignAddress);
    RGXClient->Port = kDesignPort;
    RGXClient->OnConnect = [this] { RGXClientConnect(); };
    RGXClient->OnDisconnect = [this] { RGXClientDisconnect(); };
    RGXClient->OnRead = [this] { RGXClientRead(); };
    RGXClient->OnError = [this](int errorCode) { RGXClientError(errorCode); };

    tmrTick.setInterval(kTickIntervalMs);
    tmrTick.setTimerType(Qt::PreciseTimer);
    connect(&tmrTick, &QTimer::timeout, this, &TMainForm::tmrTickTimer);
}

void TMainForm::OpenLink()
{
    RGXClient->Close();
    m_received.clear();
    RequestPending = false;
    if (RGXClient->Active())
        return;
    try {
        RGXClient->Open();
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

void TMainForm::RGXClientDisconnect()
{
    tmrTick.stop();
    RGXClient->Close();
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

// Every complete reply of the read is handled in order; the rest waits for the next read.
void TMainForm::RGXClientRead()
{
    for (const QByteArray &reply : m_received.append(RGXClient->ReceiveAll())) {
        try {
            HandleReply(QString::fromLatin1(reply));
        } catch (...) {
            // A value that does not convert: reported, and the replies after it still count.
            ShowException(std::current_exception());
        }
    }
}

void TMainForm::tmrTickTimer()
{
    if (HostWindow && !m_services.windowHasTitle(HostWindow, HostTitle))
        HostWindow = m_services.findWindow(HostTitle);
    if (!HostWindow)
        close();

    ReadAcc += kTickIntervalMs;
    NeedleAcc += kTickIntervalMs;
    PeakAcc += kTickIntervalMs;
    if (RequestPending)
        ReplyAcc += kTickIntervalMs;

    if (NeedleAcc >= TickRefreshNeedle) {
        MoveNeedles();
        NeedleAcc = 0;
    }
    if (RequestPending && ReplyAcc >= kReplyTimeoutMs)
        GiveUpOnReply();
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

// A reply that never came, came incomplete or did not convert: the cycle starts again with
// the next level request instead of waiting for good.
void TMainForm::GiveUpOnReply()
{
    RequestPending = false;
    m_received.clear();
    CmdIndex = 0;
    LinkReady = true;
}

QByteArray TMainForm::RequestText() const
{
    return link::BuildRequest(Commands.value(CmdIndex), KemSMeter1->Idx());
}

void TMainForm::SendRequest()
{
    if (!RGXClient->Active())
        return;
    RGXClient->SendText(RequestText());
    RequestPending = true;
    ReplyAcc = 0;
}

void TMainForm::HandleReply(const QString &text)
{
    const std::optional<link::Reply> reply = link::AcceptReply(text);
    if (!reply)
        return;
    switch (reply->kind) {
    case link::ReplyKind::Level:
        HandleLevelReply(*reply);
        break;
    case link::ReplyKind::Frequency:
        HandleFrequencyReply(*reply);
        break;
    }
    emit replyHandled(reply->kind);
}

// A level reply moves the needles one step and asks for the frequency at once.
void TMainForm::HandleLevelReply(const link::Reply &reply)
{
    CmdIndex = 1;
    HandleLevel(reply.field1, reply.field2, reply.value);
    MoveNeedles();
    SendRequest();
}

// The frequency reply completes the cycle: the next level request may go out.
void TMainForm::HandleFrequencyReply(const link::Reply &reply)
{
    CmdIndex = 0;
    HandleFrequency(reply.field1, reply.field2, reply.value);
    RequestPending = false;
    LinkReady = true;
}

} // namespace dialora
