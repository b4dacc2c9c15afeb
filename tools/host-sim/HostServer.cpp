/*
 * Serves the host protocol over TCP. HostServer accepts connections and wraps each socket in a
 * HostConnection with its own ConnectionSession, seeded from HostState. The connection feeds the
 * session the bytes read and timer turns, stamped with the server's clock. writeOut then writes
 * the pieces the session returns, closes the socket when the session asks, and rearms the timer
 * for the session's next turn. A finished connection is removed from the server's list and deleted
 * later. stateChanged tells listeners that the count of connections changed.
 */
#include "HostServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <cmath>

#include <sys/socket.h>

namespace obrin {

HostConnection::HostConnection(QTcpSocket *socket, HostServer &server, std::uint64_t seed)
    : QObject(&server)
    , m_socket(socket)
    , m_server(server)
    , m_session(server.state(), seed, server.now())
{
    // The connection becomes the socket's parent, so deleting the connection also deletes the
    // socket.
    m_socket->setParent(this);
    // Disables Nagle's algorithm so each short reply goes out at once, not held back to merge with
    // later data.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_timer.setSingleShot(true);
    // A precise timer keeps the session's millisecond delays close to their due time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HostConnection::onTimer);
    connect(m_socket, &QTcpSocket::readyRead, this, &HostConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit finished(this); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Errors can be reported while the socket is still connected; only an unconnected socket
        // ends the connection.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            emit finished(this);
    });
    // Run once at the start, so writes and a timer the new session already wants begin without
    // waiting for a request.
    writeOut();
}

void HostConnection::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    m_session.receive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                      m_server.now());
    writeOut();
}

void HostConnection::onTimer()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The session receives the current time and the number of bytes still queued in the socket.
    m_session.tick(m_server.now(), static_cast<std::size_t>(m_socket->bytesToWrite()));
    writeOut();
}

void HostConnection::writeOut()
{
    for (const std::string &bytes : m_session.takeWrites()) {
        // Pieces are already taken from the session, so those after a close or disconnect are
        // dropped.
        if (m_ending || m_socket->state() != QAbstractSocket::ConnectedState)
            break;
        m_socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Flushing after each piece pushes it to the socket at once, so consecutive pieces are not
        // gathered into one buffer first.
        m_socket->flush();
    }
    if (m_session.closing() && !m_ending) {
        m_ending = true;
        m_socket->disconnectFromHost(); // sends what is still buffered, then closes
    }
    const std::optional<double> next = m_session.nextTick();
    if (!next || m_ending) {
        m_timer.stop();
        return;
    }
    // Rounding up keeps the timer from firing before the due time. A turn due 0.1234 s ahead gives
    // 124 ms, and an overdue turn gives 0.
    const double milliseconds = std::ceil((*next - m_server.now()) * 1000.0);
    m_timer.start(static_cast<int>(std::max(0.0, milliseconds)));
}

void HostConnection::reset()
{
    // m_ending makes a second reset, or a reset after an orderly close, do nothing.
    if (m_ending)
        return;
    m_ending = true;
    m_timer.stop();
    // A zero linger time makes the close send a reset instead of the orderly end.
    const struct linger immediate {
        1, 0
    };
    ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediate,
                 sizeof immediate);
    m_socket->abort();
    // Emitted here directly so the server drops the connection at once.
    emit finished(this);
}

void HostConnection::faultModeChanged()
{
    m_session.faultModeChanged(m_server.now());
    writeOut();
}

HostServer::HostServer(HostState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HostServer::onNewConnection);
}

bool HostServer::listen(const HostAddress &address, quint16 port)
{
    // The address goes through its text form, which QHostAddress parses.
    return m_server.listen(QHostAddress(QString::fromStdString(hostAddressText(address))), port);
}

HostAddress HostServer::address() const
{
    // Falls back to the local host address when the server's address text does not parse.
    return parseHostAddress(m_server.serverAddress().toString().toStdString())
        .value_or(HostAddress::localHost());
}

void HostServer::faultModeChanged()
{
    for (HostConnection *connection : std::as_const(m_connections))
        connection->faultModeChanged();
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
        // Each connection draws its own seed from the shared state.
        auto *connection = new HostConnection(socket, *this, m_state.nextConnectionSeed());
        m_connections.append(connection);
        connect(connection, &HostConnection::finished, this, [this](HostConnection *finished) {
            // A connection can emit finished more than once, for example after a reset and then on
            // disconnect; removeOne succeeds only the first time, so it is deleted once.
            // deleteLater is used because this runs inside the connection's own signal.
            if (m_connections.removeOne(finished)) {
                finished->deleteLater();
                emit stateChanged();
            }
        });
        emit stateChanged();
    }
}

} // namespace obrin
