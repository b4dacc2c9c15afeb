// The real ObrinRGX.exe, from the folder of this test, over Winsock on 127.0.0.1.

#include "ReplyFormat.h"
#include "TestDesktop.h"
#include "TestProcess.h"
#include "win32/WideText.h"

// Winsock's header first: windows.h would otherwise bring the old one.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Upper bound for a run that must end by itself; only the start-up failures of the last test wait
// this long for their exit code.
constexpr DWORD kStartTimeoutMs = 30000;
// Upper bound for the host to exit after WM_CLOSE or the quit command.
constexpr DWORD kExitTimeoutMs = 10000;

using dialora::test::HostProgram;
using dialora::test::titleOf;
using dialora::test::visibleWindowsOf;

// Wraps the whole test program in Winsock start-up and clean-up at version 2.2, because every
// socket call in the tests below needs WSAStartup to have run first.
class Winsock : public ::testing::Environment
{
public:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

// Registering during static initialisation puts the environment in place before RUN_ALL_TESTS.
// Google Test owns the object from here on, and the pointer is kept only so that the call is made.
const auto *const kWinsock = ::testing::AddGlobalTestEnvironment(new Winsock);

// A blocking client socket that gives up a read after a few seconds.
class Client
{
public:
    // Connects straight away. The 5000 ms receive timeout is set first, so every later recv in ask
    // returns within about five seconds instead of blocking when the host stays silent.
    explicit Client(int port)
        : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
    {
        const DWORD timeoutMs = 5000;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeoutMs),
                   sizeof timeoutMs);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        // A failed connect is only recorded here; each test checks connected() before it asks
        // anything.
        m_connected =
            connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~Client() { closesocket(m_socket); }

    bool connected() const { return m_connected; }

    // Sends a request and reads one reply's worth of bytes.
    std::string ask(std::string_view request)
    {
        // A send error comes back as readable text, so the caller's EXPECT_EQ shows it in the
        // mismatch.
        if (send(m_socket, request.data(), static_cast<int>(request.size()), 0) == SOCKET_ERROR)
            return "send failed";
        std::string reply;
        char buffer[64];
        // Keeps reading until kReplyLength bytes have arrived. A closed connection (0) or an
        // error, including the timeout, ends the loop early and returns the partial text. Bytes of
        // a single read that go past the length are kept.
        while (reply.size() < std::size_t(obrin::kReplyLength)) {
            const int count = recv(m_socket, buffer, sizeof buffer, 0);
            if (count <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(count));
        }
        return reply;
    }

private:
    SOCKET m_socket;
    bool m_connected = false;
};

// Runs the host with its window. Port 0 lets the system choose the port, and port() reports the
// chosen one. Exactly one visible window with the default title must exist before the test talks
// to it.
TEST(HostProcessWin32, ShowsItsWindowAnswersLevelAndFrequencyAndClosesOnWmClose)
{
    HostProgram host(L"--port 0 --level -73.5");
    ASSERT_TRUE(host.started());
    const int port = host.port();
    ASSERT_GT(port, 0);

    const std::vector<HWND> windows = visibleWindowsOf(host.id());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(titleOf(windows[0]), "Obrin RGX");

    Client client(port);
    ASSERT_TRUE(client.connected());
    // The level given on the command line comes back unchanged, as a sign and a zero-padded number
    // inside one 16-byte reply.
    const std::string level = client.ask("RX00;");
    EXPECT_EQ(level, "RX00-00000073.5;");
    EXPECT_TRUE(obrin::isWellFormedReply(level));
    // FX03 asks for the fourth receiver, whose default frequency is 10136000 Hz.
    const std::string frequency = client.ask("FX03;");
    EXPECT_EQ(frequency, "FX0300010136000;");
    EXPECT_TRUE(obrin::isWellFormedReply(frequency));

    // Closing through the window message alone, not the control channel, must still end the
    // process with exit code 0.
    ASSERT_TRUE(PostMessageW(windows[0], WM_CLOSE, 0, 0));
    EXPECT_EQ(host.waitForExit(kExitTimeoutMs), 0u);
}

TEST(HostProcessWin32, StandardInputControlsTheLevelAndQuits)
{
    // --frequency 2=3600000 sets the second receiver, so FX01 answers with it. --stdin-control
    // lets host.control write a line to the process and return its one-line answer.
    HostProgram host(L"--headless --port 0 --stdin-control --level -80 --frequency 2=3600000");
    ASSERT_TRUE(host.started());
    const int port = host.port();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(visibleWindowsOf(host.id()).empty()) << "--headless shows no window";
    Client client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("RX01;"), "RX01-00000080.0;");
    EXPECT_EQ(client.ask("FX01;"), "FX0100003600000;");
    EXPECT_EQ(host.control("level -55.5"), "ok level -55.5");
    EXPECT_EQ(client.ask("RX01;"), "RX01-00000055.5;");
    // Three requests have gone over the one open connection so far: RX01, FX01 and RX01 again.
    EXPECT_EQ(host.control("stats"), "ok stats connections=1 requests=3 flooded=0");
    // An unknown command is answered with a line that begins with "error: ". control returns an
    // optional, which is dereferenced here.
    EXPECT_EQ(host.control("explode")->substr(0, 7), "error: ");
    EXPECT_EQ(host.control("quit"), "ok quit");
    EXPECT_EQ(host.waitForExit(kExitTimeoutMs), 0u);
}

TEST(HostProcessWin32, BusyPortAndBadCommandLineEndWithTheirCodes)
{
    const SOCKET blocker = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(bind(blocker, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(blocker, 1), 0);
    int length = sizeof address;
    // Reads back the port number the system assigned.
    getsockname(blocker, reinterpret_cast<sockaddr *>(&address), &length);
    const std::wstring busyPort = std::to_wstring(ntohs(address.sin_port));

    struct Case {
        std::wstring arguments;
        DWORD code;
    };
    // A busy port must end with exit code 1. An unknown option, a non-numeric port and an unknown
    // fault mode must each end with 2.
    for (const Case &c : {Case{L"--headless --port " + busyPort, 1}, Case{L"--bogus", 2},
                          Case{L"--port x", 2}, Case{L"--fault weird", 2}}) {
        HostProgram host(c.arguments);
        ASSERT_TRUE(host.started());
        // The arguments are printed narrowed, so a failing case can be identified from the output.
        EXPECT_EQ(host.waitForExit(kStartTimeoutMs), c.code) << dialora::win32::Narrow(c.arguments);
        // A port of 0 means the host never printed its listening line.
        EXPECT_EQ(host.port(), 0) << "no listening line";
    }
    closesocket(blocker);
}

} // namespace
