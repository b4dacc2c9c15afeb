#pragma once

#include "link/LinkSocket.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace dialora {

// The link's socket on Qt's TCP socket, its errors told as the Windows Sockets numbers.
class TClientSocket : public QObject, public LinkSocket
{
    Q_OBJECT

public:
    explicit TClientSocket(QObject *parent = nullptr);
    ~TClientSocket() override;

    bool Active() const override;
    bool Connected() const override;

    void Open(const std::string &host, int port) override;
    void Close() override;

    // A peer that leaves more than kMaxUnsentBytes unread has stopped reading.
    std::int64_t SendText(std::string_view text) override;
    // At most kReadChunkBytes; the rest stays with the system.
    std::string Receive() override;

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
