#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dialora {

// Error numbers the link reacts to: the Windows Sockets numbers, which the host program's own
// platform reports and which every implementation of LinkSocket translates its errors into.
namespace SocketErrorCode {
inline constexpr int AddressNotAvailable = 10049;
inline constexpr int NetworkDown = 10050; // anything without a closer match
inline constexpr int TimedOut = 10060;
inline constexpr int ConnectionRefused = 10061;
inline constexpr int HostUnreachable = 10065;
inline constexpr int HostNotFound = 11001;
} // namespace SocketErrorCode

// The link's TCP client as the meter sees it: non-blocking, with four events (connected,
// disconnected, data to read and error) raised from the front end's event loop. A failed
// connection attempt raises only the error event; a connection that breaks raises the error
// (unless the peer closed it in order) and then the disconnect. Each platform implements it
// with its own sockets.
class LinkSocket
{
public:
    virtual ~LinkSocket() = default;

    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void()> OnRead;
    std::function<void(int errorCode)> OnError;

    // Opening or connected.
    virtual bool Active() const = 0;
    virtual bool Connected() const = 0;

    // Starts connecting to `host`, a name or dotted address; the outcome arrives as the
    // connect or the error event. Throws PlatformError when no attempt can be made at all (no
    // address, a port out of range).
    virtual void Open(const std::string &host, int port) = 0;
    // Drops the connection at once, without events.
    virtual void Close() = 0;

    // Queues the bytes for sending; returns how many were queued, or -1 when none were. A
    // peer that has stopped reading loses the connection, and the disconnect event follows
    // from the event loop, never from inside the send.
    virtual std::int64_t SendText(std::string_view text) = 0;
    // What one read event brought, of a bounded size: the rest raises the next read event on
    // a later turn of the event loop, so a peer that floods the link can neither fill memory
    // nor keep the loop from other work.
    virtual std::string Receive() = 0;
};

} // namespace dialora
