#include "platform/qt/ClientSocket.h"

#include "numeric/Convert.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace dialora {

namespace {

// Addresses a connection can never be made to: the broadcast address and the "any" address.
bool isUnconnectableAddress(const QString &host)
{
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::Broadcast)
        || address == QHostAddress(QHostAddress::AnyIPv4)
        || address == QHostAddress(QHostAddress::AnyIPv6);
}

int errorCodeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return SocketErrorCode::ConnectionRefused;
    case QAbstractSocket::SocketTimeoutError:
        return SocketErrorCode::TimedOut;
    case QAbstractSocket::HostNotFoundError:
        return SocketErrorCode::HostNotFound;
    case QAbstractSocket::NetworkError:
        return SocketErrorCode::HostUnreachable;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return SocketErrorCode::AddressNotAvailable;
    default:
        return SocketErrorCode::NetworkDown;
    }
}

} // namespace

TClientSocket::TClientSocket(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    m_socket->setReadBufferSize(kReadChunkBytes);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { fail(SocketErrorCode::TimedOut); });
    connect(m_socket, &QTcpSocket::connected, this, &TClientSocket::handleConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TClientSocket::handleDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TClientSocket::handleError);
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (OnRead)
            OnRead();
    });
}

TClientSocket::~TClientSocket()
{
    // No events reach a half-destroyed owner.
    m_socket->disconnect(this);
}

bool TClientSocket::Active() const
{
    return m_opening || m_connected;
}

bool TClientSocket::Connected() const
{
    return m_connected;
}

void TClientSocket::Open(const std::string &host, int port)
{
    if (host.empty())
        throw PlatformError("No address of the host is set.");
    if (port < 0 || port > 65535)
        throw PlatformError(std::to_string(port) + " is not a valid port number.");
    ++m_attempt;
    m_opening = true;
    const QString hostName = QString::fromStdString(host);
    if (isUnconnectableAddress(hostName) || port == 0) {
        failLater(SocketErrorCode::AddressNotAvailable);
        return;
    }
    m_connectTimer.start();
    m_socket->connectToHost(hostName, quint16(port));
}

void TClientSocket::Close()
{
    ++m_attempt;
    m_opening = m_connected = false;
    m_connectTimer.stop();
    const QSignalBlocker quiet(m_socket);
    m_socket->abort();
}

std::int64_t TClientSocket::SendText(std::string_view text)
{
    if (!m_connected)
        return -1;
    if (m_socket->bytesToWrite() + qint64(text.size()) > kMaxUnsentBytes) {
        loseConnection();
        return -1;
    }
    return m_socket->write(text.data(), qint64(text.size()));
}

std::string TClientSocket::Receive()
{
    return m_socket->read(kReadChunkBytes).toStdString();
}

void TClientSocket::handleConnected()
{
    // A fixed receive window: the system does not grow it for a peer that floods the link,
    // so what that peer sends waits on its side, and a reply behind the flood comes soon
    // after the flood ends.
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                              int(kReceiveWindowBytes));
    m_connectTimer.stop();
    m_opening = false;
    m_connected = true;
    if (OnConnect)
        OnConnect();
}

void TClientSocket::handleDisconnected()
{
    if (!m_connected)
        return;
    m_connected = false;
    if (OnDisconnect)
        OnDisconnect();
}

void TClientSocket::handleError()
{
    const QAbstractSocket::SocketError error = m_socket->error();
    if (!m_connected) {
        fail(errorCodeOf(error));
        return;
    }
    // A peer that closes in order only disconnects; the disconnect event follows from the
    // socket itself in both cases.
    if (error != QAbstractSocket::RemoteHostClosedError && OnError)
        OnError(errorCodeOf(error));
}

// Reports an attempt that cannot succeed from the event loop, as a real failure would be.
void TClientSocket::failLater(int errorCode)
{
    const quint64 attempt = m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt, errorCode] {
            if (attempt == m_attempt)
                fail(errorCode);
        },
        Qt::QueuedConnection);
}

// Drops a connection whose peer no longer reads. The disconnect event comes from the event
// loop, as it does when the peer closes, never from inside the caller's send.
void TClientSocket::loseConnection()
{
    m_connected = false;
    {
        const QSignalBlocker quiet(m_socket);
        m_socket->abort();
    }
    const quint64 attempt = ++m_attempt;
    QMetaObject::invokeMethod(
        this,
        [this, attempt] {
            if (attempt == m_attempt && OnDisconnect)
                OnDisconnect();
        },
        Qt::QueuedConnection);
}

// Ends a connection attempt with an error event.
void TClientSocket::fail(int errorCode)
{
    m_opening = false;
    m_connectTimer.stop();
    {
        const QSignalBlocker quiet(m_socket);
        m_socket->abort();
    }
    if (OnError)
        OnError(errorCode);
}

} // namespace dialora
