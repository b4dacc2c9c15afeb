#pragma once

#include "link/LinkSocket.h"

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dialora::win32 {

class WinsockSession;
struct NameLookup;

// The link's socket on Windows Sockets. The socket is non-blocking and tells of its events
// by messages to a message-only window of its own, so that they are raised from the message
// loop of the thread that made it: create and use it on the thread that runs that loop.
// Host names are looked up on a thread of their own; dotted addresses need no lookup.
class Win32ClientSocket final : public LinkSocket
{
public:
    // Throws PlatformError when Windows Sockets cannot be started or the window not made.
    Win32ClientSocket();
    ~Win32ClientSocket() override;
    Win32ClientSocket(const Win32ClientSocket &) = delete;
    Win32ClientSocket &operator=(const Win32ClientSocket &) = delete;

    bool Active() const override;
    bool Connected() const override;

    void Open(const std::string &host, int port) override;
    void Close() override;

    // A peer that leaves more than kMaxUnsentBytes unsent has stopped reading.
    std::int64_t SendText(std::string_view text) override;
    // At most kReadChunkBytes; the rest stays with the system.
    std::string Receive() override;

    // How long a connection attempt, the name lookup included, may take before it counts
    // as timed out.
    static constexpr unsigned kConnectTimeoutMs = 21000;
    static constexpr int kReadChunkBytes = 8 * 1024;
    static constexpr int kReceiveWindowBytes = 64 * 1024;
    static constexpr std::size_t kMaxUnsentBytes = 4 * 1024;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static const wchar_t *windowClass();
    bool handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void handleSocketEvent(SOCKET source, int event, int error);
    void handleConnectEvent(int error);
    void handleCloseEvent(int error);
    void handleLookupDone();
    void handleReadTimer();

    void startLookup(const std::wstring &host, int port);
    void connectNext();
    int startConnecting(const sockaddr_storage &endpoint);
    void flush();
    void paceNextRead();
    void raiseRead();
    std::size_t bytesWaiting() const;

    void failLater(int errorCode);
    void fail(int errorCode);
    void breakLater(int errorCode);
    void dropBrokenConnection(int errorCode);
    void shutDown();
    void dropQueuedEvents();

    std::shared_ptr<WinsockSession> m_winsock;
    HWND m_window = nullptr;
    SOCKET m_socket = INVALID_SOCKET;
    std::shared_ptr<NameLookup> m_lookup;
    // The host's addresses not tried yet, and why the last one tried failed.
    std::vector<sockaddr_storage> m_endpoints;
    int m_lastConnectError = 0;
    std::string m_unsent;
    // Counts Open and Close calls, so that an event handler can tell that a callback it
    // raised has closed the socket.
    std::uint64_t m_attempt = 0;
    bool m_opening = false;
    bool m_connected = false;
    // The peer ended the connection while some of what it sent was still unread.
    bool m_peerClosed = false;
    // The next read event waits for the read timer.
    bool m_readPaced = false;
};

} // namespace dialora::win32
