#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace dialora {

// Error numbers the link reacts to, as the host program's own platform reports them.
namespace SocketErrorCode {
inline constexpr int AddressNotAvailable = 10049;
inline constexpr int NetworkDown = 10050; // anything without a closer match
inline constexpr int TimedOut = 10060;
inline constexpr int ConnectionRefused = 10061;
inline constexpr int HostUnreachable = 10065;
inline constexpr int HostNotFound = 11001;
} // namespace SocketErrorCode

// A non-blocking TCP client with four events: connected, disconnected, data to read and
// error. A failed connection attempt raises only the error event; a connection that breaks
// raises the error (unless the peer closed it in order) and then the disconnect.
class TClientSocket : public QObject
{
    Q_OBJECT

public:
    explicit TClientSocket(QObject *parent = nullptr);
    ~TClientSocket() override;

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void()> OnRead;
    std::function<void(int errorCode)> OnError;

    // Opening or connected.
    bool Active() const;
    bool Connected() const;

    // Starts connecting to `host`, a name or dotted address; the outcome arrives as the
    // connect or the error event. Throws PlatformError when no attempt can be made at all (no
    // address, a port out of range).
    void Open(const QString &host, int port);
    // Drops the connection at once, without events.
    void Close();

    // Queues the text for sending. A peer that leaves more than kMaxUnsentBytes unread has
    // stopped reading: the connection is dropped and the disconnect event follows from the
    // event loop. Returns -1 when nothing was queued.
    qint64 SendText(const QByteArray &text);
    // What one read event brought: at most kReadChunkBytes. The rest stays with the system
    // and raises the next read event on a later turn of the event loop, so a peer that
    // floods the link can neither fill memory nor keep the loop from other work.
    QByteArray Receive();

    // How long a connection attempt may take before it counts as timed out.
    static constexpr int kConnectTimeoutMs = 21000;
    static constexpr qint64 kReadChunkBytes = 8 * 1024;
    static constexpr qint64 kReceiveWindowBytes = 64 * 1024;
    static constexpr qint64 kMaxUnsentBytes = 4 * 1024;

private:
    void handleConnected();
    void handleDisconnected();
    void handleError();
    void failLater(int errorCode);
    void fail(int errorCode);
    void loseConnection();

    QTcpSocket *m_socket;
    QTimer m_connectTimer;
    // Counts Open and Close calls, so that a failure queued for an attempt that has since
    // been closed reports nothing.
    quint64 m_attempt = 0;
    bool m_opening = false;
    bool m_connected = false;
};

} // namespace dialora
