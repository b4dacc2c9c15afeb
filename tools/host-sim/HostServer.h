#pragma once
// The host's TCP server: listens on one address and port, answers each connection's requests
// on its own (HostConnection) and applies the current fault mode.

#include "FaultMode.h"
#include "GarbageMaker.h"
#include "HostSimulation.h"
#include "Random.h"
#include "RequestParser.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include <array>
#include <cstdint>

class QTcpSocket;

namespace obrin {

class HostServer;

// One client connection: buffers and parses its requests and answers them one after the
// other, each reply before the next request is taken up.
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
    static constexpr qsizetype kMaxQueued = 256;
    // The flood never keeps more than this unsent, so the host does not grow when the peer
    // reads slower than the flood's rate.
    static constexpr qint64 kFloodBacklog = 1024 * 1024;

    void onReadyRead();
    void processQueue();
    void answer(const Request &request);
    void send(const QByteArray &bytes);
    void replySent();
    void close();
    void pumpFlood();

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
    QTimer m_floodTimer;
    QElapsedTimer m_floodClock;
    double m_floodBudget = 0; // bytes the rate allows and not yet written
    QByteArray m_floodBlock;  // repeated by the flood, whole replies only
    qsizetype m_floodOffset = 0;
};

class HostServer : public QObject
{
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
    int floodRate() const { return m_floodRate; }
    void setFloodRate(int megabytesPerSecond) { m_floodRate = megabytesPerSecond; }

    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Requests taken from all connections since the start, answered or not.
    std::uint64_t requestCount() const { return m_requestCount; }
    void countRequests(qsizetype count) { m_requestCount += static_cast<std::uint64_t>(count); }
    // Bytes the flood modes have written since the start.
    std::uint64_t floodedBytes() const { return m_floodedBytes; }
    void countFlooded(qint64 bytes) { m_floodedBytes += static_cast<std::uint64_t>(bytes); }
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
    int m_floodRate = 60;
    std::uint64_t m_seed;
    std::uint64_t m_connectionsMade = 0;
    std::uint64_t m_requestCount = 0;
    std::uint64_t m_floodedBytes = 0;
    QList<HostConnection *> m_connections;
};

} // namespace obrin
