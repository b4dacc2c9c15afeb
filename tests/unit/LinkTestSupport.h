#pragma once

#include "FakeDesktopServices.h"

#include "frmMain/MainForm.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>

namespace dialora::test {

// Processes events until `condition` holds or `timeout` passes; returns the condition.
bool pumpUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A host on 127.0.0.1 whose answers the test writes: each request (the bytes up to and
// including a ';') goes to `answer`, whose bytes are sent back, after `delay` when one is set.
// Like a real host it answers in order, each request before the next one is taken up; an
// empty answer drops the request. By default it answers like a real host, at once.
class ScriptedHost : public QObject
{
public:
    ScriptedHost();

    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> requests;
    int connections = 0;
    // Requests that arrived while an earlier one was still unanswered.
    int requestsWhileOwed = 0;
    std::function<QByteArray(const QByteArray &request)> answer;
    // How long the answer to the request with this index (0 for the first) is held back.
    std::function<std::chrono::milliseconds(qsizetype index)> delay;

    // Sends bytes to the connected meter outside of any request.
    void send(const QByteArray &bytes);
    // Ends the connection in order.
    void dropConnection();
    // Ends the connection with a TCP reset, as a host that crashes or restarts its server.
    void resetConnection();
    // Stops sending on the connection and goes on reading.
    void halfClose();

    static QByteArray realReply(const QByteArray &request);

private:
    void onConnection();
    void onReadyRead();
    void answerInOrder();

    QTcpServer m_server;
    QTcpSocket *m_peer = nullptr;
    QByteArray m_pending;
    // Requests taken and not yet answered, by index into `requests`; the first may be waiting
    // for its delay.
    QList<qsizetype> m_unanswered;
    bool m_delaying = false;
};

// A desktop with the host's process and window, and one copy of the meter.
class MeterDesktop
{
public:
    MeterDesktop();

    FakeDesktopServices desktop;
    static constexpr WindowHandle kHostWindow = 10;
};

// The meter window connected to `host`; its timer is stopped so that a test drives the
// ticks itself.
std::unique_ptr<TMainForm> connectMeter(FakeDesktopServices &desktop, quint16 port);

} // namespace dialora::test
