// The link's socket on Windows Sockets, against a peer on the loopback address, with its
// events raised from the thread's message loop.
#include "win32/Win32ClientSocket.h"

#include "MessagePump.h"
#include "numeric/Convert.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace dialora::win32 {
namespace {

using namespace std::chrono_literals;
using test::PumpFor;
using test::PumpUntil;

sockaddr_storage loopbackAddress(int family)
{
    sockaddr_storage address{};
    address.ss_family = ADDRESS_FAMILY(family);
    if (family == AF_INET6)
        reinterpret_cast<sockaddr_in6 &>(address).sin6_addr = in6addr_loopback;
    else
        reinterpret_cast<sockaddr_in &>(address).sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A server on a loopback address and the one peer it took. The accept is polled while the
// message loop runs; the peer's own calls block, as the test's side of the link may.
class LoopbackServer
{
public:
    // A receive buffer set on the listening socket holds for the peer too.
    explicit LoopbackServer(int family = AF_INET, int receiveBufferBytes = 0)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(family, SOCK_STREAM, IPPROTO_TCP);
        if (receiveBufferBytes > 0)
            setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF,
                       reinterpret_cast<const char *>(&receiveBufferBytes),
                       sizeof receiveBufferBytes);
        const sockaddr_storage address = loopbackAddress(family);
        const int length = family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        m_listening = bind(m_listener, reinterpret_cast<const sockaddr *>(&address), length) == 0
            && listen(m_listener, 4) == 0;
        u_long nonBlocking = 1;
        ioctlsocket(m_listener, FIONBIO, &nonBlocking);
    }
    ~LoopbackServer()
    {
        closePeer();
        closesocket(m_listener);
        WSACleanup();
    }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    bool listening() const { return m_listening; }

    int port() const
    {
        sockaddr_storage address{};
        int length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    }

    // True once the client's connection is taken.
    bool accepted()
    {
        if (m_peer == INVALID_SOCKET) {
            m_peer = accept(m_listener, nullptr, nullptr);
            u_long blocking = 0;
            if (m_peer != INVALID_SOCKET)
                ioctlsocket(m_peer, FIONBIO, &blocking);
        }
        return m_peer != INVALID_SOCKET;
    }

    // Returns once the system has taken every byte.
    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const int sent = ::send(m_peer, bytes.data(), int(bytes.size()), 0);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(std::size_t(sent));
        }
        return true;
    }

    // What has arrived from the client, without waiting.
    std::string received()
    {
        u_long waiting = 0;
        if (ioctlsocket(m_peer, FIONREAD, &waiting) != 0 || waiting == 0)
            return {};
        std::string bytes(waiting, '\0');
        const int got = recv(m_peer, bytes.data(), int(waiting), 0);
        bytes.resize(std::size_t(std::max(got, 0)));
        return bytes;
    }

    // The ways the peer ends the connection.
    void closePeer()
    {
        if (m_peer != INVALID_SOCKET)
            closesocket(m_peer);
        m_peer = INVALID_SOCKET;
    }
    void resetPeer()
    {
        const linger now{1, 0}; // a zero linger time sends a reset instead of the orderly end
        setsockopt(m_peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&now), sizeof now);
        closePeer();
    }
    void halfClosePeer() { shutdown(m_peer, SD_SEND); }

private:
    SOCKET m_listener = INVALID_SOCKET;
    SOCKET m_peer = INVALID_SOCKET;
    bool m_listening = false;
};

// A port on the loopback address that nothing listens on.
int closedPort()
{
    const LoopbackServer probe;
    return probe.port();
}

struct EventLog {
    int connects = 0;
    int disconnects = 0;
    std::vector<int> errors;
    std::vector<std::size_t> readSizes;
    std::string received;
    std::size_t receivedAtDisconnect = 0;

    bool empty() const
    {
        return connects == 0 && disconnects == 0 && errors.empty() && readSizes.empty();
    }
    std::string describe() const
    {
        return std::to_string(connects) + " connects, " + std::to_string(disconnects)
            + " disconnects, errors " + ::testing::PrintToString(errors) + ", "
            + std::to_string(readSizes.size()) + " reads";
    }
};

// Records every event; each read event takes one Receive, as the meter does.
void record(Win32ClientSocket &client, EventLog &log)
{
    client.OnConnect = [&log] { ++log.connects; };
    client.OnDisconnect = [&log] {
        ++log.disconnects;
        log.receivedAtDisconnect = log.received.size();
    };
    client.OnError = [&log](int errorCode) { log.errors.push_back(errorCode); };
    client.OnRead = [&client, &log] {
        const std::string bytes = client.Receive();
        log.readSizes.push_back(bytes.size());
        log.received += bytes;
    };
}

// Runs `work` once from a timer of the thread's message loop, the event the loop serves last.
void runFromTimer(std::function<void()> work)
{
    static std::function<void()> s_work;
    s_work = std::move(work);
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        s_work();
    });
}

class ConnectedSocketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        record(client, log);
        client.Open("127.0.0.1", server.port());
        ASSERT_TRUE(PumpUntil([&] { return client.Connected() && server.accepted(); }));
        log = {};
    }

    LoopbackServer server;
    Win32ClientSocket client;
    EventLog log;
};

struct HostCase {
    const char *host;
    int family;
};

// A name goes through the lookup; when it has an address nothing listens on, the next one
// is tried.
TEST(Win32ClientSocketTest, ConnectsToEachKindOfHostAndCarriesDataBothWays)
{
    for (const HostCase &c : {HostCase{"127.0.0.1", AF_INET}, HostCase{"::1", AF_INET6},
                              HostCase{"localhost", AF_INET}}) {
        SCOPED_TRACE(c.host);
        LoopbackServer server(c.family);
        ASSERT_TRUE(server.listening());
        Win32ClientSocket client;
        EventLog log;
        record(client, log);
        client.Open(c.host, server.port());
        EXPECT_TRUE(client.Active());
        EXPECT_FALSE(client.Connected());
        ASSERT_TRUE(PumpUntil([&] { return log.connects == 1 && server.accepted(); }))
            << log.describe();
        EXPECT_TRUE(client.Connected());

        EXPECT_EQ(client.SendText("RX00;"), 5);
        EXPECT_EQ(client.SendText("FX00;"), 5);
        std::string atServer;
        EXPECT_TRUE(PumpUntil([&] {
            atServer += server.received();
            return atServer.size() >= 10;
        }));
        EXPECT_EQ(atServer, "RX00;FX00;");

        ASSERT_TRUE(server.send("RX00-073.5;"));
        EXPECT_TRUE(PumpUntil([&] { return log.received == "RX00-073.5;"; })) << log.received;
        EXPECT_EQ(log.connects, 1);
        EXPECT_EQ(log.disconnects, 0);
        EXPECT_TRUE(log.errors.empty()) << log.describe();
    }
}

struct PiecesCase {
    const char *name;
    std::vector<std::string> pieces;
    bool eachReadFirst; // each piece is read before the next is sent
    std::size_t reads;
};

// The bytes come whole and in order, in as many reads as they arrived in.
TEST_F(ConnectedSocketTest, RepliesArriveWholeWhetherSplitOrCoalesced)
{
    for (const PiecesCase &c :
         {PiecesCase{"split", {"RX00-07", "3.5;"}, true, 2},
          PiecesCase{"coalesced", {"RX00-073.5;", "FX00007074000;"}, false, 1},
          PiecesCase{"splitAcrossReplies", {"RX00-073.5;FX0", "0007074000;"}, true, 2}}) {
        SCOPED_TRACE(c.name);
        log = {};
        std::string sent;
        for (const std::string &piece : c.pieces) {
            ASSERT_TRUE(server.send(piece));
            sent += piece;
            if (c.eachReadFirst) {
                ASSERT_TRUE(PumpUntil([&] { return log.received == sent; })) << log.received;
            }
        }
        ASSERT_TRUE(PumpUntil([&] { return log.received == sent; })) << log.received;
        PumpFor(30ms);
        EXPECT_EQ(log.received, sent);
        EXPECT_EQ(log.readSizes.size(), c.reads);
    }
}

// The handler reads once per event; nothing arrives after the one send, so every later read
// event is the socket's own for the bytes left behind.
TEST_F(ConnectedSocketTest, ABoundedReadLeavesTheRestForLaterReadEvents)
{
    const std::string reply(20000, 'R');
    ASSERT_TRUE(server.send(reply));
    ASSERT_TRUE(PumpUntil([&] { return log.received.size() == reply.size(); }))
        << log.received.size() << " bytes";
    EXPECT_EQ(log.received, reply);
    ASSERT_GE(log.readSizes.size(), 3u);
    EXPECT_EQ(log.readSizes.front(), std::size_t(Win32ClientSocket::kReadChunkBytes));
    for (const std::size_t size : log.readSizes)
        EXPECT_LE(size, std::size_t(Win32ClientSocket::kReadChunkBytes));
}

// A peer that sends far more than one read takes: the reads take turns with the rest of the
// loop's work, even with a timer, the work the loop serves last.
TEST_F(ConnectedSocketTest, AFloodIsReadInChunksThatTakeTurnsWithOtherEvents)
{
    const std::string flood(1024 * 1024, ';');
    int readsWhenTheTimerRan = -1;
    client.OnRead = [&] {
        const std::string bytes = client.Receive();
        log.readSizes.push_back(bytes.size());
        log.received += bytes;
        if (log.readSizes.size() == 1)
            runFromTimer([&] { readsWhenTheTimerRan = int(log.readSizes.size()); });
    };
    std::thread writer([&] { server.send(flood); });
    const bool allRead = PumpUntil([&] { return log.received.size() == flood.size(); }, 30s);
    client.Close(); // ends a send still blocked should the reads have stalled
    writer.join();
    ASSERT_TRUE(allRead) << log.received.size() << " bytes";
    EXPECT_LE(*std::max_element(log.readSizes.begin(), log.readSizes.end()),
              std::size_t(Win32ClientSocket::kReadChunkBytes));
    EXPECT_GT(readsWhenTheTimerRan, 0);
    EXPECT_LT(readsWhenTheTimerRan, int(log.readSizes.size()) / 2)
        << "the timer waited for the flood to be read";
}

struct PeerEndCase {
    const char *name;
    void (LoopbackServer::*end)();
};

// Closed in order, reset as by a host that crashes, or no longer sending: the link is gone,
// with the disconnect event only.
TEST(Win32ClientSocketTest, APeerThatEndsTheConnectionRaisesOnlyTheDisconnect)
{
    for (const PeerEndCase &c : {PeerEndCase{"closed", &LoopbackServer::closePeer},
                                 PeerEndCase{"reset", &LoopbackServer::resetPeer},
                                 PeerEndCase{"halfClosed", &LoopbackServer::halfClosePeer}}) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        Win32ClientSocket client;
        EventLog log;
        record(client, log);
        client.Open("127.0.0.1", server.port());
        ASSERT_TRUE(PumpUntil([&] { return client.Connected() && server.accepted(); }));
        (server.*c.end)();
        ASSERT_TRUE(PumpUntil([&] { return log.disconnects == 1; })) << log.describe();
        EXPECT_FALSE(client.Active());
        EXPECT_EQ(client.SendText("RX00;"), -1);
        PumpFor(50ms);
        EXPECT_EQ(log.disconnects, 1);
        EXPECT_TRUE(log.errors.empty()) << log.describe();
    }
}

TEST_F(ConnectedSocketTest, WhatThePeerSentBeforeItsEndIsReadBeforeTheDisconnect)
{
    const std::string last(20000, 'L');
    ASSERT_TRUE(server.send(last));
    server.closePeer();
    ASSERT_TRUE(PumpUntil([&] { return log.disconnects == 1; })) << log.describe();
    EXPECT_EQ(log.received, last);
    EXPECT_EQ(log.receivedAtDisconnect, last.size());
    EXPECT_TRUE(log.errors.empty()) << log.describe();
}

struct FailedOpenCase {
    std::string host;
    int port;
    int errorCode;
};

// An attempt that fails raises the error event alone, and from the loop, never from the Open.
TEST(Win32ClientSocketTest, AFailedAttemptRaisesOnlyTheErrorFromTheLoop)
{
    for (const FailedOpenCase &c :
         {FailedOpenCase{"127.0.0.1", closedPort(), 10061}, FailedOpenCase{"0.0.0.0", 6969, 10049},
          FailedOpenCase{"255.255.255.255", 6969, 10049}, FailedOpenCase{"::", 6969, 10049},
          FailedOpenCase{"127.0.0.1", 0, 10049},
          FailedOpenCase{"no-such-host.invalid", 6969, 11001}}) {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        Win32ClientSocket client;
        EventLog log;
        record(client, log);
        client.Open(c.host, c.port);
        EXPECT_TRUE(log.empty()) << log.describe();
        EXPECT_TRUE(client.Active());
        // A name lookup waits for the resolver, which may be slow to say there is no such host.
        ASSERT_TRUE(PumpUntil([&] { return !log.errors.empty(); }, 25s)) << log.describe();
        EXPECT_EQ(log.errors, std::vector<int>{c.errorCode});
        EXPECT_FALSE(client.Active());
        PumpFor(50ms);
        EXPECT_EQ(log.connects, 0);
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

TEST(Win32ClientSocketTest, OpenThrowsWhenNoAttemptCanBeMade)
{
    struct Case {
        std::string host;
        int port;
    };
    for (const Case &c : {Case{"", 6969}, Case{"127.0.0.1", -1}, Case{"127.0.0.1", 65536},
                          Case{"127.0.0.1", 70000}}) {
        SCOPED_TRACE(c.host + ":" + std::to_string(c.port));
        Win32ClientSocket client;
        EventLog log;
        record(client, log);
        EXPECT_THROW(client.Open(c.host, c.port), PlatformError);
        EXPECT_FALSE(client.Active());
        PumpFor(30ms);
        EXPECT_TRUE(log.empty()) << log.describe();
    }
}

struct EventOnItsWay {
    const char *name;
    bool connectFirst;
    std::function<void(LoopbackServer &, Win32ClientSocket &, EventLog &)> start;
};

// Lets the system queue what it has to tell before the Close comes.
void letEventsQueue()
{
    Sleep(50);
}

// Whatever was on its way, nothing comes after a Close, and the socket opens again.
TEST(Win32ClientSocketTest, CloseStopsEveryEventOnItsWay)
{
    const std::vector<EventOnItsWay> cases{
        {"connecting", false,
         [](LoopbackServer &server, Win32ClientSocket &client, EventLog &) {
             client.Open("127.0.0.1", server.port());
             letEventsQueue();
         }},
        {"lookingUpAName", false,
         [](LoopbackServer &server, Win32ClientSocket &client, EventLog &) {
             client.Open("localhost", server.port());
         }},
        {"refused", false,
         [](LoopbackServer &, Win32ClientSocket &client, EventLog &) {
             client.Open("127.0.0.1", closedPort());
             letEventsQueue();
         }},
        {"unconnectableAddress", false,
         [](LoopbackServer &, Win32ClientSocket &client, EventLog &) {
             client.Open("0.0.0.0", 6969);
         }},
        {"dataAndThePeersEnd", true,
         [](LoopbackServer &server, Win32ClientSocket &, EventLog &) {
             server.send("RX00-073.5;");
             server.closePeer();
             letEventsQueue();
         }},
        {"moreDataThanOneRead", true,
         [](LoopbackServer &server, Win32ClientSocket &, EventLog &log) {
             server.send(std::string(20000, 'R'));
             PumpUntil([&] { return !log.readSizes.empty(); });
         }},
        {"sendBeyondTheBacklog", true,
         [](LoopbackServer &, Win32ClientSocket &client, EventLog &) {
             client.SendText(std::string(Win32ClientSocket::kMaxUnsentBytes + 1, 'S'));
         }},
    };
    for (const EventOnItsWay &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        Win32ClientSocket client;
        EventLog log;
        record(client, log);
        if (c.connectFirst) {
            client.Open("127.0.0.1", server.port());
            ASSERT_TRUE(PumpUntil([&] { return client.Connected() && server.accepted(); }));
        }
        c.start(server, client, log);
        const EventLog before = log;
        client.Close();
        EXPECT_FALSE(client.Active());
        PumpFor(150ms);
        EXPECT_EQ(log.describe(), before.describe());

        client.Open("127.0.0.1", server.port());
        EXPECT_TRUE(PumpUntil([&] { return client.Connected(); })) << log.describe();
    }
}

// Dropping the socket's queued events leaves the loop's request to quit where it was, as the
// front end closes the link while it is ending.
TEST(Win32ClientSocketTest, CloseLeavesTheLoopsQuitRequest)
{
    Win32ClientSocket client;
    EventLog log;
    record(client, log);
    client.Open("0.0.0.0", 6969);
    PostQuitMessage(7);
    client.Close();
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    PumpFor(30ms);
    EXPECT_TRUE(log.empty()) << log.describe();
}

// A peer that reads nothing fills the system's buffers; then the unsent rest grows past its
// bound and the link counts as lost, with the disconnect event from the event loop.
TEST(Win32ClientSocketTest, APeerThatStopsReadingLosesTheLink)
{
    LoopbackServer server(AF_INET, 1024);
    Win32ClientSocket client;
    EventLog log;
    record(client, log);
    client.Open("127.0.0.1", server.port());
    ASSERT_TRUE(PumpUntil([&] { return client.Connected() && server.accepted(); }));

    const std::string request(1000, 'Q');
    std::int64_t accepted = 0;
    for (int i = 0; i < 100'000 && client.SendText(request) >= 0; ++i) {
        accepted += std::int64_t(request.size());
        if (i % 16 == 0)
            PumpFor(0ms);
    }
    EXPECT_EQ(log.disconnects, 0) << "the disconnect came from inside the send";
    EXPECT_FALSE(client.Connected());
    EXPECT_LT(accepted, 50'000'000) << "the link was never given up";
    ASSERT_TRUE(PumpUntil([&] { return log.disconnects == 1; }));
    EXPECT_EQ(client.SendText(request), -1);
    PumpFor(50ms);
    EXPECT_EQ(log.disconnects, 1);
    EXPECT_TRUE(log.errors.empty()) << log.describe();
}

} // namespace
} // namespace dialora::win32
