#include "HostServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace obrin {

namespace {

constexpr qsizetype kFloodBlockSize = 64 * 1024;
constexpr int kFloodIntervalMs = 5;

// The bytes a flood repeats: a whole number of its units, so that the answers written in
// between start on a boundary.
QByteArray floodBlock(FaultMode mode, HostSimulation &simulation, Random &random)
{
    QByteArray block;
    block.reserve(kFloodBlockSize);
    switch (mode) {
    case FaultMode::FloodReplies: {
        const QByteArray pair =
            simulation.reply({Command::Level, 0}) + simulation.reply({Command::Frequency, 0});
        while (block.size() + pair.size() <= kFloodBlockSize)
            block += pair;
        break;
    }
    case FaultMode::FloodGarbage:
        while (block.size() < kFloodBlockSize) {
            const char c = static_cast<char>(random.between(0x20, 0x7E));
            if (c != ';')
                block += c;
        }
        break;
    default:
        block.fill(';', kFloodBlockSize);
        break;
    }
    return block;
}

// The length of the flood's unit: a reply, or one byte.
qsizetype floodUnit(FaultMode mode)
{
    return mode == FaultMode::FloodReplies ? 16 : 1;
}

} // namespace

HostConnection::HostConnection(QTcpSocket *socket, HostServer &server, std::uint64_t seed)
    : QObject(&server)
    , m_socket(socket)
    , m_server(server)
    , m_random(seed)
    , m_garbage(Random::mix(seed, 7))
{
    m_socket->setParent(this);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostConnection::onReadyRead);
    m_floodTimer.setInterval(kFloodIntervalMs);
    m_floodTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_floodTimer, &QTimer::timeout, this, &HostConnection::pumpFlood);
    faultModeChanged();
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
    const struct linger immediate {
        1, 0
    };
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate,
                 sizeof immediate);
    m_socket->abort();
    emit finished(this);
}

void HostConnection::faultModeChanged()
{
    const FaultMode mode = m_server.faultMode();
    if (!isFlood(mode) || m_closing) {
        m_floodTimer.stop();
        return;
    }
    m_floodBlock = floodBlock(mode, m_server.simulation(), m_random);
    m_floodOffset = 0;
    m_floodBudget = 0;
    m_floodClock.start();
    m_floodTimer.start();
}

// Writes what the rate allowed since the last turn, in whole units, keeping at most
// kFloodBacklog unsent.
void HostConnection::pumpFlood()
{
    if (m_closing || m_socket->state() != QAbstractSocket::ConnectedState) {
        m_floodTimer.stop();
        return;
    }
    // In nanoseconds: whole milliseconds would drop a tenth of the rate at this interval.
    const double rate = m_server.floodRate() * 1e6;
    m_floodBudget = std::min(m_floodBudget + rate * double(m_floodClock.nsecsElapsed()) / 1e9,
                             double(kFloodBacklog));
    m_floodClock.start();
    const qsizetype unit = floodUnit(m_server.faultMode());
    qint64 bytes = std::min(qint64(m_floodBudget), kFloodBacklog - m_socket->bytesToWrite());
    bytes -= bytes % unit;
    m_floodBudget -= double(std::max<qint64>(bytes, 0));
    m_server.countFlooded(std::max<qint64>(bytes, 0));
    while (bytes > 0) {
        const qint64 piece = std::min<qint64>(bytes, m_floodBlock.size() - m_floodOffset);
        m_socket->write(m_floodBlock.constData() + m_floodOffset, piece);
        m_floodOffset = (m_floodOffset + piece) % m_floodBlock.size();
        bytes -= piece;
    }
}

void HostConnection::answer(const Request &request)
{
    HostSimulation &simulation = m_server.simulation();
    switch (m_server.faultMode()) {
    case FaultMode::None:
    case FaultMode::FloodReplies:
    case FaultMode::FloodSemicolons:
    case FaultMode::FloodGarbage:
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
        QTimer::singleShot(m_random.between(5, 30), Qt::PreciseTimer, this,
                           [this, rest = reply.mid(cut)] {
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
    : QObject(parent)
    , m_simulation(simulation)
    , m_fault(fault)
    , m_dropAfter(dropAfter)
    , m_delayMs(delayMs)
    , m_seed(seed)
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
    for (HostConnection *connection : std::as_const(m_connections))
        connection->faultModeChanged();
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
        auto *connection =
            new HostConnection(socket, *this, Random::mix(m_seed, 1000 + ++m_connectionsMade));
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
