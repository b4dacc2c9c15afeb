#pragma once
// The host's TCP server on Qt: listens on one address and port and gives each connection's
// bytes and times to its ConnectionSession, writing back what that answers.

#include "ConnectionSession.h"
#include "HostAddress.h"
#include "HostState.h"

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <cstdint>

class QTcpSocket;

namespace obrin {

class HostServer;

// One client connection: the socket and the session that decides what it writes and when.
class HostConnection : public QObject
{
    Q_OBJECT
public:
    HostConnection(QTcpSocket *socket, HostServer &server, std::uint64_t seed);

    // Ends the connection at once with a reset, as a crashed or firewalled peer would.
    void reset();
    // Starts or stops the flood after a change of the fault mode.
    void faultModeChanged();

signals:
    void finished(HostConnection *connection);

private:
    void onReadyRead();
    void onTimer();
    // Writes what the session gave, each piece in one write, closes when it says so and sets
    // the timer for its next turn.
    void writeOut();

    QTcpSocket *m_socket;
    HostServer &m_server;
    ConnectionSession m_session;
    QTimer m_timer;
    bool m_ending = false; // closing or reset: the socket is on its way out
};

class HostServer : public QObject
{
    Q_OBJECT
public:
    explicit HostServer(HostState &state, QObject *parent = nullptr);

    bool listen(const HostAddress &address, quint16 port);
    QString errorString() const { return m_server.errorString(); }
    HostAddress address() const;
    quint16 port() const { return m_server.serverPort(); }

    HostState &state() { return m_state; }
    // The simulation's clock, the sessions' time.
    double now() const { return m_state.simulation().elapsedSeconds(); }

    // After the fault mode changed: every connection starts or stops its flood.
    void faultModeChanged();
    void resetConnections();

signals:
    void stateChanged();

private:
    void onNewConnection();

    HostState &m_state;
    QTcpServer m_server;
    QList<HostConnection *> m_connections;
};

} // namespace obrin
