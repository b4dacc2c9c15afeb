#include "win32/Win32ClientSocket.h"

#include "numeric/Convert.h"
#include "win32/EscapedErrors.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"

#include <ws2tcpip.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace dialora::win32 {

// Windows Sockets, started once for the process and cleaned up when neither a socket nor a
// name lookup still running uses it.
class WinsockSession
{
public:
    WinsockSession()
    {
        WSADATA data;
        const int error = WSAStartup(MAKEWORD(2, 2), &data);
        if (error != 0)
            throw PlatformError("Windows Sockets cannot be started (error " + std::to_string(error)
                                + ").");
    }
    ~WinsockSession() { WSACleanup(); }
    WinsockSession(const WinsockSession &) = delete;
    WinsockSession &operator=(const WinsockSession &) = delete;

    static std::shared_ptr<WinsockSession> acquire()
    {
        static const std::shared_ptr<WinsockSession> session = std::make_shared<WinsockSession>();
        return session;
    }
};

// A name lookup on a thread of its own, as the system's lookup may wait on the network. The
// socket abandons it when the attempt ends; its result then goes nowhere.
struct NameLookup {
    std::mutex mutex;
    HWND window;
    std::vector<sockaddr_storage> endpoints;

    void abandon()
    {
        const std::lock_guard lock(mutex);
        window = nullptr;
    }
};

namespace {

constexpr UINT kSocketEvent = WM_APP + 1; // from WSAAsyncSelect: wParam the socket
constexpr UINT kLookupDone = WM_APP + 2;
constexpr UINT kFailLater = WM_APP + 3;  // wParam: the error number
constexpr UINT kBreakLater = WM_APP + 4; // wParam: the error number, 0 for an orderly end
constexpr UINT_PTR kConnectTimer = 1;
constexpr UINT_PTR kReadTimer = 2;

// The host's addresses for `port`; none when it has none or, with AI_NUMERICHOST in `flags`,
// when it is not a numeric address.
std::vector<sockaddr_storage> endpointsOf(const std::wstring &host, int port, int flags)
{
    if (host.find(L'\0') != std::wstring::npos)
        return {};
    ADDRINFOW hints{};
    hints.ai_flags = flags;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW *found = nullptr;
    if (GetAddrInfoW(host.c_str(), std::to_wstring(port).c_str(), &hints, &found) != 0)
        return {};
    std::vector<sockaddr_storage> endpoints;
    for (const ADDRINFOW *entry = found; entry; entry = entry->ai_next) {
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6)
            || entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage endpoint{};
        std::memcpy(&endpoint, entry->ai_addr, entry->ai_addrlen);
        endpoints.push_back(endpoint);
    }
    FreeAddrInfoW(found);
    return endpoints;
}

int lengthOf(const sockaddr_storage &endpoint)
{
    return endpoint.ss_family == AF_INET6 ? int(sizeof(sockaddr_in6)) : int(sizeof(sockaddr_in));
}

// Addresses a connection can never be made to: the broadcast address and the "any" address.
bool isUnconnectable(const sockaddr_storage &endpoint)
{
    if (endpoint.ss_family == AF_INET6)
        return IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6 &>(endpoint).sin6_addr);
    const ULONG address = ntohl(reinterpret_cast<const sockaddr_in &>(endpoint).sin_addr.s_addr);
    return address == INADDR_ANY || address == INADDR_BROADCAST;
}

// The error numbers the link reacts to pass; the rest count as the network being down.
int errorCodeOf(int socketError)
{
    switch (socketError) {
    case WSAEADDRNOTAVAIL:
        return SocketErrorCode::AddressNotAvailable;
    case WSAETIMEDOUT:
        return SocketErrorCode::TimedOut;
    case WSAECONNREFUSED:
        return SocketErrorCode::ConnectionRefused;
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
        return SocketErrorCode::HostUnreachable;
    case WSAHOST_NOT_FOUND:
        return SocketErrorCode::HostNotFound;
    default:
        return SocketErrorCode::NetworkDown;
    }
}

// How a connection that broke is reported: 0 when the peer ended it, be it in order or with
// a reset, as a host does that crashes or restarts its server; the error number otherwise.
int errorCodeOfBreak(int socketError)
{
    switch (socketError) {
    case 0:
    case WSAECONNRESET:
    case WSAECONNABORTED:
        return 0;
    default:
        return errorCodeOf(socketError);
    }
}

} // namespace

Win32ClientSocket::Win32ClientSocket()
    : m_winsock(WinsockSession::acquire())
{
    m_window = CreateWindowExW(0, windowClass(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), this);
    if (!m_window)
        throw PlatformError("The link's socket window cannot be made (error "
                            + std::to_string(GetLastError()) + ").");
}

Win32ClientSocket::~Win32ClientSocket()
{
    shutDown();
    DestroyWindow(m_window);
}

const wchar_t *Win32ClientSocket::windowClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DialoraLinkSocket";
        return RegisterClassExW(&windowClass);
    }();
    if (!atom)
        throw PlatformError("The link's socket window class cannot be registered.");
    return MAKEINTATOM(atom);
}

LRESULT CALLBACK Win32ClientSocket::windowProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam)
{
    auto *owner = WindowOwner<Win32ClientSocket>(window, message, lParam);
    if (owner && Guarded([&] { return owner->handleMessage(message, wParam, lParam); }, true))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Win32ClientSocket::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kSocketEvent:
        handleSocketEvent(SOCKET(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
        return true;
    case kLookupDone:
        handleLookupDone();
        return true;
    case kFailLater:
        fail(int(wParam));
        return true;
    case kBreakLater:
        dropBrokenConnection(int(wParam));
        return true;
    case WM_TIMER:
        if (wParam == kConnectTimer && m_opening)
            fail(SocketErrorCode::TimedOut);
        else if (wParam == kReadTimer)
            handleReadTimer();
        return true;
    default:
        return false;
    }
}

bool Win32ClientSocket::Active() const
{
    return m_opening || m_connected;
}

bool Win32ClientSocket::Connected() const
{
    return m_connected;
}

void Win32ClientSocket::Open(const std::string &host, int port)
{
    if (host.empty())
        throw PlatformError("No address of the host is set.");
    if (port < 0 || port > 65535)
        throw PlatformError(std::to_string(port) + " is not a valid port number.");
    Close();
    m_opening = true;
    const std::wstring hostName = Widen(host);
    m_endpoints = endpointsOf(hostName, port, AI_NUMERICHOST);
    if (port == 0 || (m_endpoints.size() == 1 && isUnconnectable(m_endpoints.front()))) {
        failLater(SocketErrorCode::AddressNotAvailable);
        return;
    }
    SetTimer(m_window, kConnectTimer, kConnectTimeoutMs, nullptr);
    if (m_endpoints.empty())
        startLookup(hostName, port);
    else
        connectNext();
}

void Win32ClientSocket::Close()
{
    ++m_attempt;
    shutDown();
}

std::int64_t Win32ClientSocket::SendText(std::string_view text)
{
    if (!m_connected)
        return -1;
    if (m_unsent.size() + text.size() > kMaxUnsentBytes) {
        breakLater(0);
        return -1;
    }
    m_unsent.append(text);
    flush();
    return m_connected ? std::int64_t(text.size()) : -1;
}

std::string Win32ClientSocket::Receive()
{
    if (!m_connected)
        return {};
    std::string bytes(kReadChunkBytes, '\0');
    const int received = recv(m_socket, bytes.data(), kReadChunkBytes, 0);
    if (received <= 0)
        return {}; // a connection that broke says so with its close event
    bytes.resize(std::size_t(received));
    if (received == kReadChunkBytes || m_peerClosed)
        paceNextRead();
    return bytes;
}

void Win32ClientSocket::handleSocketEvent(SOCKET source, int event, int error)
{
    if (source != m_socket)
        return;
    switch (event) {
    case FD_CONNECT:
        handleConnectEvent(error);
        break;
    case FD_READ:
        if (m_connected && !m_readPaced && !m_peerClosed)
            raiseRead();
        break;
    case FD_WRITE:
        if (m_connected)
            flush();
        break;
    case FD_CLOSE:
        handleCloseEvent(error);
        break;
    }
}

void Win32ClientSocket::handleConnectEvent(int error)
{
    if (!m_opening)
        return;
    if (error != 0) {
        m_lastConnectError = error;
        connectNext();
        return;
    }
    KillTimer(m_window, kConnectTimer);
    m_endpoints.clear();
    m_opening = false;
    m_connected = true;
    if (OnConnect)
        OnConnect();
}

void Win32ClientSocket::handleCloseEvent(int error)
{
    if (!m_connected)
        return;
    // What the peer sent before it ended the connection in order is read first.
    if (error == 0 && bytesWaiting() > 0) {
        m_peerClosed = true;
        paceNextRead();
        return;
    }
    dropBrokenConnection(errorCodeOfBreak(error));
}

void Win32ClientSocket::handleLookupDone()
{
    if (!m_lookup)
        return;
    {
        const std::lock_guard lock(m_lookup->mutex);
        m_endpoints = std::move(m_lookup->endpoints);
    }
    m_lookup.reset();
    // Every failed lookup counts as a host that is not found, whatever the resolver's reason.
    m_lastConnectError = WSAHOST_NOT_FOUND;
    connectNext();
}

// The next read event after a full chunk, or after the peer's end, waits for a timer.
// Windows hands out posted messages before input, painting and timers, so read events that
// followed each other as posted messages would keep a flooded loop from all other work.
void Win32ClientSocket::paceNextRead()
{
    if (m_readPaced)
        return;
    m_readPaced = true;
    SetTimer(m_window, kReadTimer, USER_TIMER_MINIMUM, nullptr);
}

void Win32ClientSocket::handleReadTimer()
{
    KillTimer(m_window, kReadTimer);
    m_readPaced = false;
    if (!m_connected)
        return;
    if (bytesWaiting() > 0)
        raiseRead();
    else if (m_peerClosed)
        dropBrokenConnection(0);
}

void Win32ClientSocket::raiseRead()
{
    if (OnRead)
        OnRead();
}

std::size_t Win32ClientSocket::bytesWaiting() const
{
    u_long waiting = 0;
    return ioctlsocket(m_socket, FIONREAD, &waiting) == 0 ? std::size_t(waiting) : 0;
}

void Win32ClientSocket::startLookup(const std::wstring &host, int port)
{
    auto lookup = std::make_shared<NameLookup>();
    lookup->window = m_window;
    try {
        std::thread([lookup, host, port, winsock = m_winsock] {
            std::vector<sockaddr_storage> endpoints = endpointsOf(host, port, 0);
            const std::lock_guard lock(lookup->mutex);
            lookup->endpoints = std::move(endpoints);
            if (lookup->window)
                PostMessageW(lookup->window, kLookupDone, 0, 0);
        }).detach();
    } catch (const std::system_error &error) {
        Close();
        throw PlatformError(std::string("The host's name cannot be looked up: ") + error.what());
    }
    m_lookup = std::move(lookup);
}

// Tries the host's next address; when none is left, the attempt ends with the error of the
// last one tried.
void Win32ClientSocket::connectNext()
{
    while (!m_endpoints.empty()) {
        const sockaddr_storage endpoint = m_endpoints.front();
        m_endpoints.erase(m_endpoints.begin());
        const int error = startConnecting(endpoint);
        if (error == 0)
            return;
        m_lastConnectError = error;
    }
    failLater(errorCodeOf(m_lastConnectError));
}

// 0 when the attempt is under way, its outcome to come as the connect event.
int Win32ClientSocket::startConnecting(const sockaddr_storage &endpoint)
{
    if (m_socket != INVALID_SOCKET)
        closesocket(m_socket);
    m_socket = socket(endpoint.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET)
        return WSAGetLastError();
    // A fixed receive window: the system does not grow it for a peer that floods the link,
    // so what that peer sends waits on its side, and a reply behind the flood comes soon
    // after the flood ends.
    setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF,
               reinterpret_cast<const char *>(&kReceiveWindowBytes), sizeof kReceiveWindowBytes);
    // Also makes the socket non-blocking.
    if (WSAAsyncSelect(m_socket, m_window, kSocketEvent, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE)
        != 0)
        return WSAGetLastError();
    if (connect(m_socket, reinterpret_cast<const sockaddr *>(&endpoint), lengthOf(endpoint)) == 0)
        return 0;
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? 0 : error;
}

// Hands the system what it takes of the unsent bytes; the write event brings the rest.
void Win32ClientSocket::flush()
{
    while (!m_unsent.empty()) {
        const int sent = send(m_socket, m_unsent.data(), int(m_unsent.size()), 0);
        if (sent == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error != WSAEWOULDBLOCK)
                breakLater(errorCodeOfBreak(error));
            return;
        }
        m_unsent.erase(0, std::size_t(sent));
    }
}

// Reports an attempt that cannot succeed from the event loop, as a real failure would be.
void Win32ClientSocket::failLater(int errorCode)
{
    PostMessageW(m_window, kFailLater, WPARAM(errorCode), 0);
}

// Ends a connection attempt with an error event.
void Win32ClientSocket::fail(int errorCode)
{
    shutDown();
    if (OnError)
        OnError(errorCode);
}

// Drops a connection that broke, or whose peer no longer reads, at once. The events come
// from the event loop, as they do when the peer closes, never from inside the caller's send.
void Win32ClientSocket::breakLater(int errorCode)
{
    shutDown();
    PostMessageW(m_window, kBreakLater, WPARAM(errorCode), 0);
}

// The error event, unless the peer ended the connection, then the disconnect; a callback
// that closes the socket in between ends the events.
void Win32ClientSocket::dropBrokenConnection(int errorCode)
{
    const std::uint64_t attempt = m_attempt;
    shutDown();
    if (errorCode != 0 && OnError) {
        OnError(errorCode);
        if (attempt != m_attempt)
            return;
    }
    if (OnDisconnect)
        OnDisconnect();
}

// Ends whatever the socket was doing, and drops the events already on their way: after
// closesocket, no more come for the socket, but some may be queued.
void Win32ClientSocket::shutDown()
{
    if (m_lookup) {
        m_lookup->abandon();
        m_lookup.reset();
    }
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    KillTimer(m_window, kConnectTimer);
    KillTimer(m_window, kReadTimer);
    m_endpoints.clear();
    m_unsent.clear();
    m_opening = m_connected = m_peerClosed = m_readPaced = false;
    dropQueuedEvents();
}

// Whatever the filter, the loop's request to quit may come out with the window's messages:
// it goes back.
void Win32ClientSocket::dropQueuedEvents()
{
    std::optional<int> quitCode;
    MSG message;
    while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            quitCode = int(message.wParam);
    }
    if (quitCode)
        PostQuitMessage(*quitCode);
}

} // namespace dialora::win32
