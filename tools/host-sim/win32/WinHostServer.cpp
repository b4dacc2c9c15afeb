/*
 * Runs the host's TCP listener and its connections on Winsock in window-message mode. Accept,
 * read, write and close events, and each connection's timer, all arrive through one window. Each
 * connection's bytes and times go to its ConnectionSession. After every event, writeOut collects
 * the session's replies and sends what the socket takes. It keeps the rest in unsent for the next
 * FD_WRITE, then either rearms the connection's timer for the session's next tick or marks the
 * connection as ending. A connection is shut down in an orderly way on close, on error, or once it
 * is ending with nothing left unsent; resetConnections ends connections with a reset instead.
 */
#include "WinHostServer.h"

#include "win32/WideText.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace obrin::win {

// Holds one accepted socket together with its session and its timer id; WinHostServer's map keys
// it by socket handle.
struct WinHostServer::Connection {
    // `now` is the simulation's elapsed time at accept, and timerId is a window timer id used by
    // this connection only.
    Connection(SOCKET handle, HostState &state, std::uint64_t seed, double now, UINT_PTR timerId)
        : socket(handle)
        , session(state, seed, now)
        , timer(timerId)
    {
    }

    SOCKET socket;
    ConnectionSession session;
    UINT_PTR timer;
    std::string unsent; // what the socket did not take yet, written on FD_WRITE
    // Once ending is set, later session writes are dropped and the connection goes when unsent is
    // empty.
    bool ending = false;
    // Set when recv or send fails with any error other than WSAEWOULDBLOCK.
    bool broken = false;
};

namespace {

// The system's text for a Winsock error; Wine has none, so the likely ones have their own.
std::string socketErrorText(int code)
{
    switch (code) {
    case WSAEADDRINUSE:
        return "the address is already in use";
    case WSAEADDRNOTAVAIL:
        return "the address is not available on this computer";
    case WSAEACCES:
        return "access denied";
    }
    // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text and store its pointer in
    // `text`, which is why &text is cast and the text is freed with LocalFree.
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = length > 0 ? dialora::win32::Narrow(std::wstring_view(text, length))
                                     : "error " + std::to_string(code);
    LocalFree(text);
    std::replace_if(
        message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Trims trailing spaces and dots, including the line ends just turned into spaces, so the
    // message reads as one line.
    while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

// The socket address of a host address and port; its length in `length`.
sockaddr_storage socketAddress(const HostAddress &address, std::uint16_t port, int &length)
{
    sockaddr_storage storage{};
    // Only the family chooses the layout: 16 address bytes are copied for IPv6 and 4 otherwise,
    // and the port is converted to network byte order.
    if (address.family == HostAddress::Family::IPv6) {
        auto &ipv6 = reinterpret_cast<sockaddr_in6 &>(storage);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(port);
        std::memcpy(&ipv6.sin6_addr, address.bytes.data(), 16);
        length = sizeof ipv6;
    } else {
        auto &ipv4 = reinterpret_cast<sockaddr_in &>(storage);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(port);
        std::memcpy(&ipv4.sin_addr, address.bytes.data(), 4);
        length = sizeof ipv4;
    }
    return storage;
}

// Returns the port the system actually bound, which differs from the requested one when port 0 let
// the system choose; returns 0 if getsockname fails.
std::uint16_t boundPort(SOCKET socket)
{
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return 0;
    return ntohs(storage.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6 &>(storage).sin6_port
                     : reinterpret_cast<const sockaddr_in &>(storage).sin_port);
}

} // namespace

WinHostServer::WinHostServer(HostState &state, HWND events)
    : m_state(state)
    , m_events(events)
{
}

WinHostServer::~WinHostServer()
{
    // The timers belong to the events window, so each one is killed here; the sockets are closed
    // without a shutdown or a reset.
    for (auto &[socket, connection] : m_connections) {
        KillTimer(m_events, connection->timer);
        closesocket(socket);
    }
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
}

bool WinHostServer::listen(const HostAddress &address, std::uint16_t port, std::string &error)
{
    int length = 0;
    const sockaddr_storage target = socketAddress(address, port, length);
    // The socket's family follows the address, so an IPv6 address gets an IPv6 socket.
    m_listener = socket(target.ss_family, SOCK_STREAM, IPPROTO_TCP);
    // Exclusive: without it Windows lets a second server take the same port.
    const BOOL exclusive = TRUE;
    // The first step that fails stops the chain and its Winsock error becomes the reason. A
    // listener created before that failure stays in m_listener, and the destructor closes it.
    // WSAAsyncSelect also makes the listener non-blocking.
    if (m_listener == INVALID_SOCKET
        || setsockopt(m_listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                      reinterpret_cast<const char *>(&exclusive), sizeof exclusive)
            != 0
        || bind(m_listener, reinterpret_cast<const sockaddr *>(&target), length) != 0
        || ::listen(m_listener, SOMAXCONN) != 0
        || WSAAsyncSelect(m_listener, m_events, kListenMessage, FD_ACCEPT) != 0) {
        error = socketErrorText(WSAGetLastError());
        return false;
    }
    m_address = address;
    m_port = boundPort(m_listener);
    return true;
}

void WinHostServer::onListenEvent(LPARAM event)
{
    if (WSAGETSELECTERROR(event) == 0)
        accept();
}

void WinHostServer::accept()
{
    // Keeps accepting until accept fails, which on the non-blocking listener includes the case of
    // an empty queue.
    for (;;) {
        const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
        if (socket == INVALID_SOCKET)
            return;
        const BOOL noDelay = TRUE;
        // TCP_NODELAY sends each short reply at once rather than holding it to join later bytes.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay),
                   sizeof noDelay);
        // The events are posted messages, so none is handled before the connection below is in the
        // map.
        WSAAsyncSelect(socket, m_events, kSocketMessage, FD_READ | FD_WRITE | FD_CLOSE);
        // m_nextTimer++ gives each connection its own timer id.
        auto connection = std::make_unique<Connection>(
            socket, m_state, m_state.nextConnectionSeed(), now(), m_nextTimer++);
        Connection &added = *connection;
        m_connections.emplace(socket, std::move(connection));
        // The first writeOut sends whatever the new session has ready at once and starts its
        // timer.
        if (!writeOut(added))
            remove(m_connections.find(socket), false);
    }
}

void WinHostServer::onSocketEvent(WPARAM socket, LPARAM event)
{
    // A socket that is no longer in the map, because it was already removed, is ignored.
    const auto found = m_connections.find(static_cast<SOCKET>(socket));
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    bool keep = true;
    // FD_READ passes every readable byte to the session and then writes its answers. FD_WRITE
    // first retries the kept bytes. FD_CLOSE takes the last bytes but drops the connection without
    // writing.
    switch (WSAGETSELECTEVENT(event)) {
    case FD_READ:
        receive(connection);
        keep = writeOut(connection);
        break;
    case FD_WRITE:
        sendKept(connection);
        keep = writeOut(connection);
        break;
    case FD_CLOSE:
        receive(connection);
        keep = false;
        break;
    }
    if (!keep || connection.broken)
        remove(found, false);
}

bool WinHostServer::onTimer(UINT_PTR timer)
{
    // The timer is found by a linear search. A timer that does not belong to a connection returns
    // false, so the window can handle it itself.
    const auto found =
        std::find_if(m_connections.begin(), m_connections.end(),
                     [timer](const auto &entry) { return entry.second->timer == timer; });
    if (found == m_connections.end())
        return false;
    Connection &connection = *found->second;
    // Window timers repeat, so each one is killed when it fires; writeOut sets it again only if
    // the session asks for another tick.
    KillTimer(m_events, timer);
    // The unsent size tells the session how many bytes are still waiting for the socket.
    connection.session.tick(now(), connection.unsent.size());
    if (!writeOut(connection) || connection.broken)
        remove(found, false);
    return true;
}

void WinHostServer::faultModeChanged()
{
    // The iterator is advanced before the call because remove may erase the current entry.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        const auto current = it++;
        current->second->session.faultModeChanged(now());
        if (!writeOut(*current->second) || current->second->broken)
            remove(current, false);
    }
}

void WinHostServer::resetConnections()
{
    // Always removes the first entry, because each remove erases the entry it is given.
    while (!m_connections.empty())
        remove(m_connections.begin(), true);
}

void WinHostServer::receive(Connection &connection)
{
    // Reads 64 KiB at a time until recv returns 0 or fails. WSAEWOULDBLOCK only means the socket
    // is drained, and 0 is left for FD_CLOSE, so neither marks the connection broken.
    char buffer[64 * 1024];
    for (;;) {
        const int count = recv(connection.socket, buffer, sizeof buffer, 0);
        if (count <= 0) {
            connection.broken = count < 0 && WSAGetLastError() != WSAEWOULDBLOCK;
            return;
        }
        connection.session.receive(std::string_view(buffer, static_cast<std::size_t>(count)),
                                   now());
    }
}

void WinHostServer::sendOrKeep(Connection &connection, std::string_view bytes)
{
    // New bytes go straight to the socket only when nothing older is waiting, which keeps them in
    // order. Whatever send did not take, or all of it on WSAEWOULDBLOCK, is appended to unsent.
    if (connection.unsent.empty()) {
        const int sent = send(connection.socket, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
            connection.broken = true;
            return;
        }
        bytes.remove_prefix(sent == SOCKET_ERROR ? 0 : static_cast<std::size_t>(sent));
    }
    connection.unsent.append(bytes);
}

void WinHostServer::sendKept(Connection &connection)
{
    // unsent is emptied before the retry so sendOrKeep sends directly; any part the socket still
    // refuses is appended again.
    if (!connection.unsent.empty())
        sendOrKeep(connection, std::exchange(connection.unsent, {}));
}

bool WinHostServer::writeOut(Connection &connection)
{
    // Once ending is set, the session's writes are still taken but thrown away.
    for (const std::string &bytes : connection.session.takeWrites())
        if (!connection.ending)
            sendOrKeep(connection, bytes);
    if (connection.session.closing())
        connection.ending = true;
    // An orderly end once every byte is with the system, which still sends it.
    if (connection.ending) {
        KillTimer(m_events, connection.timer);
        // Returns false, so the caller removes the connection now, when nothing is left to send;
        // otherwise the connection stays until FD_WRITE drains unsent.
        return !connection.unsent.empty();
    }
    const std::optional<double> next = connection.session.nextTick();
    if (next) {
        // The delay is rounded up to whole milliseconds and kept within 1 ms to 10 minutes. For
        // example, a tick 0.0123 s ahead gives 13 ms, and one already past gives 1 ms. Setting the
        // same timer id again replaces the earlier setting.
        const double milliseconds = std::ceil((*next - now()) * 1000.0);
        SetTimer(m_events, connection.timer,
                 static_cast<UINT>(std::clamp(milliseconds, 1.0, 600000.0)), nullptr);
    } else {
        KillTimer(m_events, connection.timer);
    }
    return true;
}

void WinHostServer::remove(Connections::iterator connection, bool withReset)
{
    const SOCKET socket = connection->first;
    KillTimer(m_events, connection->second->timer);
    if (withReset) {
        // A zero linger time makes the close send a reset instead of the orderly end.
        const linger immediate{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&immediate),
                   sizeof immediate);
    } else {
        // shutdown with SD_SEND ends the sending side after any queued data, which is the orderly
        // end.
        shutdown(socket, SD_SEND);
    }
    closesocket(socket);
    // Erasing destroys the Connection and its session and invalidates the iterator; this is why
    // callers advance their iterators first.
    m_connections.erase(connection);
}

} // namespace obrin::win
