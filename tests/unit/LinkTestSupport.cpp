/*
 * Test helpers for a meter that talks to a scripted TCP host on loopback. pumpUntil spins the Qt
 * event loop. ScriptedHost listens on a free port, splits incoming bytes into ';'-terminated
 * requests and answers them strictly in order, each optionally after a delay. connectMeter builds
 * a main form, points its settings at the host and waits for the link. Each new connection
 * replaces the current peer and clears the buffered and unanswered requests, so a timer still
 * pending for an old peer drops its answer. A test creates a ScriptedHost first, then passes its
 * port to connectMeter.
 */
#include "LinkTestSupport.h"

#include "platform/qt/ClientSocket.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/socket.h>

namespace dialora::test {

// The condition is checked before any events run, so a condition that already holds returns true
// at once; the timeout is compared in whole milliseconds against the elapsed time.
bool pumpUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count())
            return false;
        // Each round lets events run for about 5 ms at most, so the loop stops at most roughly one
        // round after the timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

ScriptedHost::ScriptedHost()
    : answer(realReply)
{
    // Port 0 lets the system pick a free port, which port() then reads back from the server.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHost::onConnection);
}

QByteArray ScriptedHost::realReply(const QByteArray &request)
{
    // The two bytes after the command are echoed back, so "RX01;" gets "RX01-00000073.5;" and
    // "FX01;" gets "FX0100007074000;".
    const QByteArray receiver = request.mid(2, 2);
    if (request.startsWith("RX"))
        return "RX" + receiver + "-00000073.5;";
    if (request.startsWith("FX"))
        return "FX" + receiver + "00007074000;";
    // Any other command gets an empty answer, which send skips, so that request is dropped
    // unanswered.
    return {};
}

void ScriptedHost::send(const QByteArray &bytes)
{
    if (m_peer && !bytes.isEmpty()) {
        m_peer->write(bytes);
        m_peer->flush();
    }
}

void ScriptedHost::dropConnection()
{
    if (m_peer)
        m_peer->disconnectFromHost();
}

void ScriptedHost::resetConnection()
{
    if (!m_peer)
        return;
    // Closing with a zero linger time sends a reset instead of the orderly end.
    const linger now{1, 0};
    ::setsockopt(int(m_peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    m_peer->abort();
}

void ScriptedHost::halfClose()
{
    if (m_peer)
        ::shutdown(int(m_peer->socketDescriptor()), SHUT_WR);
}

void ScriptedHost::onConnection()
{
    // Only the newest connection becomes m_peer; onReadyRead ignores data from any earlier socket.
    while (QTcpSocket *peer = m_server.nextPendingConnection()) {
        ++connections;
        m_peer = peer;
        m_pending.clear();
        m_unanswered.clear();
        connect(peer, &QTcpSocket::readyRead, this, &ScriptedHost::onReadyRead);
    }
}

void ScriptedHost::onReadyRead()
{
    auto *peer = qobject_cast<QTcpSocket *>(sender());
    if (peer != m_peer)
        return;
    // Bytes build up across reads, so a request split over two packets is taken only once its ';'
    // arrives.
    m_pending += peer->readAll();
    qsizetype end;
    while ((end = m_pending.indexOf(';')) >= 0) {
        // This is checked before the new request is queued: for "RX01;FX01;" in one read with
        // nothing owed, only FX01 counts.
        if (!m_unanswered.isEmpty())
            ++requestsWhileOwed;
        requests.append(m_pending.left(end + 1));
        m_pending.remove(0, end + 1);
        m_unanswered.append(requests.size() - 1);
    }
    answerInOrder();
}

void ScriptedHost::answerInOrder()
{
    // While a delayed answer waits, m_delaying holds back all later ones, so answers keep the
    // order of the requests.
    while (!m_delaying && !m_unanswered.isEmpty()) {
        const qsizetype index = m_unanswered.first();
        const std::chrono::milliseconds wait = delay ? delay(index) : std::chrono::milliseconds(0);
        if (wait.count() > 0) {
            m_delaying = true;
            // The lambda keeps the peer that was current when it was armed; if the connection was
            // replaced, or its list cleared, the timer only clears m_delaying.
            QTimer::singleShot(wait, this, [this, index, peer = m_peer] {
                m_delaying = false;
                if (peer != m_peer || m_unanswered.isEmpty())
                    return;
                m_unanswered.removeFirst();
                send(answer(requests.at(index)));
                // Goes on with the requests that queued up during the delay.
                answerInOrder();
            });
            return;
        }
        m_unanswered.removeFirst();
        send(answer(requests.at(index)));
    }
}

MeterDesktop::MeterDesktop()
{
    desktop.addProcess(100, "ObrinRGX");
    desktop.addProcess(200, "Dialora");
    // The window belongs to process 100, the host's, not to the meter's process 200.
    desktop.addWindow({kHostWindow, 100, "Obrin RGX", true, {100, 50, 600, 400}});
}

std::unique_ptr<TMainForm> connectMeter(FakeDesktopServices &desktop, quint16 port)
{
    auto form = std::make_unique<TMainForm>(desktop);
    form->controller().settings().HostAddress = "127.0.0.1";
    form->controller().settings().HostPort = port;
    form->controller().openLink();
    // Returns null if the socket does not report a connection within the default five seconds of
    // pumpUntil.
    if (!pumpUntil([&] { return form->socket().Connected(); }))
        return nullptr;
    // With the tick timer stopped, nothing moves between the test's own steps.
    form->timer(MeterTimer::Tick).stop();
    return form;
}

} // namespace dialora::test
