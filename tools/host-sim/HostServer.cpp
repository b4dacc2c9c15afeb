#include "HostServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace obrin {

HostConnection::HostConnection(QTcpSocket *socket, HostServer &server, std::uint64_t seed)
    : QObject(&server), m_socket(socket), m_server(server), m_random(seed),
      m_garbage(Random::mix(seed, 7))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit finished(this); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            emit finished(this);
    });
}

void HostConnection::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    if (m_closing)
        return;
    const QList<Request> requests = m_parser.feed(bytes);
    m_server.countRequests(requests.size());
    for (const Request &request : requests)
        if (m_queue.size() < kMaxQueued)
            m_queue.append(request);
    processQueue();
}

void HostConnection::processQueue()
{
    while (!m_busy && !m_closing && !m_queue.isEmpty())
        answer(m_queue.takeFirst());
}

void HostConnection::send(const QByteArray &bytes)
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState || bytes.isEmpty())
        return;
    m_socket->write(bytes);
    m_socket->flush();
}

void HostConnection::replySent()
{
    ++m_repliesSent;
    if (m_server.faultMode() == FaultMode::Drop && m_repliesSent >= m_server.dropAfter())
        close();
}

void HostConnection::close()
{
    if (m_closing)
        return;
    m_closing = true;
    m_queue.clear();
    m_socket->disconnectFromHost(); // sends what is still buffered, then closes
}

void HostConnection::reset()
{
    if (m_closing)
        return;
    m_closing = true;
    m_queue.clear();
    // A zero linger time makes the close send a reset instead of the orderly end.
    const struct linger immediate{1, 0};
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 &immediate, sizeof immediate);
    m_socket->abort();
    emit finished(this);
}

void HostConnection::answer(const Request &request)
{
    HostSimulation &simulation = m_server.simulation();
    switch (m_server.faultMode()) {
    case FaultMode::None:
        send(simulation.reply(request));
        replySent();
        break;
    case FaultMode::Silent:
        break;
    case FaultMode::Drop:
        if (m_repliesSent >= m_server.dropAfter()) {
            close();
            break;
        }
        send(simulation.reply(request));
        replySent();
        break;
    case FaultMode::Garbage:
        send(m_garbage.dress(simulation.reply(request)));
        replySent();
        break;
    case FaultMode::Coalesced:
        if (request.command == Command::Level) {
            const Request frequency{Command::Frequency, request.receiver};
            send(simulation.reply(request) + simulation.reply(frequency));
            m_frequencyOwed[request.receiver] = true;
            replySent();
        } else if (m_frequencyOwed[request.receiver]) {
            m_frequencyOwed[request.receiver] = false; // already sent with the level reply
        } else {
            send(simulation.reply(request));
            replySent();
        }
        break;
    case FaultMode::Slow:
        m_busy = true;
        QTimer::singleShot(m_server.delayMs(), this, [this, request] {
            m_busy = false;
            send(m_server.simulation().reply(request));
            replySent();
            processQueue();
        });
        break;
    case FaultMode::Split: {
        const QByteArray reply = simulation.reply(request);
        const int cut = m_random.between(1, static_cast<int>(reply.size()) - 1);
        send(reply.left(cut));
        m_busy = true;
        QTimer::singleShot(m_random.between(5, 30), Qt::PreciseTimer, this, [this, rest = reply.mid(cut)] {
            m_busy = false;
            send(rest);
            replySent();
            processQueue();
        });
        break;
    }
    }
}

HostServer::HostServer(HostSimulation &simulation, FaultMode fault, int dropAfter, int delayMs,
                       std::uint64_t seed, QObject *parent)
    : QObject(parent), m_simulation(simulation), m_fault(fault), m_dropAfter(dropAfter),
      m_delayMs(delayMs), m_seed(seed)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HostServer::onNewConnection);
}

bool HostServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void HostServer::setFaultMode(FaultMode mode)
{
    m_fault = mode;
    emit stateChanged();
}

void HostServer::setDropAfter(int count)
{
    m_dropAfter = count;
    emit stateChanged();
}

void HostServer::setDelayMs(int milliseconds)
{
    m_delayMs = milliseconds;
    emit stateChanged();
}

void HostServer::resetConnections()
{
    // Each reset removes its connection from the list through finished().
    const QList<HostConnection *> connections = m_connections;
    for (HostConnection *connection : connections)
        connection->reset();
}

void HostServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new HostConnection(socket, *this, Random::mix(m_seed, 1000 + ++m_connectionsMade));
        m_connections.append(connection);
        connect(connection, &HostConnection::finished, this, [this](HostConnection *finished) {
            if (m_connections.removeOne(finished)) {
                finished->deleteLater();
                emit stateChanged();
            }
        });
        emit stateChanged();
    }
}

} // namespace obrin
