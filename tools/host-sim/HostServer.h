#pragma once
// The host's TCP server: listens on one address and port, answers each connection's requests
// on its own (HostConnection) and applies the current fault mode.

#include "FaultMode.h"
#include "GarbageMaker.h"
#include "HostSimulation.h"
#include "Random.h"
#include "RequestParser.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <array>
#include <cstdint>

class QTcpSocket;

namespace obrin {

class HostServer;

// One client connection: buffers and parses its requests and answers them one after the
// other, each reply before the next request is taken up.
class HostConnection : public QObject {
    Q_OBJECT
public:
    HostConnection(QTcpSocket *socket, HostServer &server, std::uint64_t seed);

    // Ends the connection at once with a reset, as a crashed or firewalled peer would.
    void reset();

signals:
    void finished(HostConnection *connection);

private:
    static constexpr qsizetype kMaxQueued = 256;

    void onReadyRead();
    void processQueue();
    void answer(const Request &request);
    void send(const QByteArray &bytes);
    void replySent();
    void close();

    QTcpSocket *m_socket;
    HostServer &m_server;
    RequestParser m_parser;
    QList<Request> m_queue;
    Random m_random;
    GarbageMaker m_garbage;
    bool m_busy = false;
    bool m_closing = false;
    int m_repliesSent = 0;
    std::array<bool, kReceiverCount> m_frequencyOwed{}; // coalesced: FX already sent with RX
};

class HostServer : public QObject {
    Q_OBJECT
public:
    HostServer(HostSimulation &simulation, FaultMode fault, int dropAfter, int delayMs,
               std::uint64_t seed, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_server.errorString(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }

    HostSimulation &simulation() { return m_simulation; }

    FaultMode faultMode() const { return m_fault; }
    void setFaultMode(FaultMode mode);
    int dropAfter() const { return m_dropAfter; }
    void setDropAfter(int count);
    int delayMs() const { return m_delayMs; }
    void setDelayMs(int milliseconds);

    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Requests taken from all connections since the start, answered or not.
    std::uint64_t requestCount() const { return m_requestCount; }
    void countRequests(qsizetype count) { m_requestCount += static_cast<std::uint64_t>(count); }
    void resetConnections();

signals:
    void stateChanged();

private:
    void onNewConnection();

    HostSimulation &m_simulation;
    QTcpServer m_server;
    FaultMode m_fault;
    int m_dropAfter;
    int m_delayMs;
    std::uint64_t m_seed;
    std::uint64_t m_connectionsMade = 0;
    std::uint64_t m_requestCount = 0;
    QList<HostConnection *> m_connections;
};

} // namespace obrin
