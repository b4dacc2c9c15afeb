#pragma once
// The host's TCP server on Winsock: non-blocking sockets whose events arrive as messages of
// one window (WSAAsyncSelect), each connection's bytes and times given to its
// ConnectionSession, and what that answers written back. Its timers are that window's too.

#include "ConnectionSession.h"
#include "HostAddress.h"
#include "HostState.h"

// Winsock's header first: windows.h would otherwise bring the old one.
#include <winsock2.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace obrin::win {

class WinHostServer
{
public:
    static constexpr UINT kListenMessage = WM_APP + 1;
    static constexpr UINT kSocketMessage = WM_APP + 2;

    // `events`: the window whose procedure hands this server its messages and timers.
    WinHostServer(HostState &state, HWND events);
    ~WinHostServer();
    WinHostServer(const WinHostServer &) = delete;
    WinHostServer &operator=(const WinHostServer &) = delete;

    // False with a one-line reason when the address and port cannot be had.
    bool listen(const HostAddress &address, std::uint16_t port, std::string &error);
    HostAddress address() const { return m_address; }
    std::uint16_t port() const { return m_port; }

    void onListenEvent(LPARAM event);
    void onSocketEvent(WPARAM socket, LPARAM event);
    // True when the timer was one of the connections'.
    bool onTimer(UINT_PTR timer);

    // After the fault mode changed: every connection starts or stops its flood.
    void faultModeChanged();
    // Ends every connection at once with a TCP reset.
    void resetConnections();

private:
    struct Connection;
    using Connections = std::map<SOCKET, std::unique_ptr<Connection>>;

    double now() const { return m_state.simulation().elapsedSeconds(); }
    void accept();
    void receive(Connection &connection);
    void sendOrKeep(Connection &connection, std::string_view bytes);
    void sendKept(Connection &connection);
    // Writes what the session gave, closes when it says so and sets its timer; false when the
    // connection is to go.
    bool writeOut(Connection &connection);
    void remove(Connections::iterator connection, bool withReset);

    HostState &m_state;
    HWND m_events;
    SOCKET m_listener = INVALID_SOCKET;
    HostAddress m_address;
    std::uint16_t m_port = 0;
    Connections m_connections;
    UINT_PTR m_nextTimer = 1000; // below are the window's own timers
};

} // namespace obrin::win
