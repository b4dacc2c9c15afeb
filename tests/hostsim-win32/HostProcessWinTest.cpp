// The real ObrinRGX.exe, from the folder of this test, over Winsock on 127.0.0.1.

#include "ReplyFormat.h"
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

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = 10000;

std::wstring hostProgram()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"ObrinRGX.exe";
}

// ObrinRGX.exe with pipes on its standard input and output; ended when still running at the
// end of the test.
class HostProcess
{
public:
    explicit HostProcess(const std::wstring &arguments)
    {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childOutput = nullptr;
        HANDLE childInput = nullptr;
        if (!CreatePipe(&m_output, &childOutput, &inherit, 0)
            || !CreatePipe(&childInput, &m_input, &inherit, 0))
            return;
        SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring commandLine = L"\"" + hostProgram() + L"\" " + arguments;
        m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &m_process);
        CloseHandle(childOutput);
        CloseHandle(childInput);
    }

    ~HostProcess()
    {
        if (m_started) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process.hProcess, 99);
                WaitForSingleObject(m_process.hProcess, kExitTimeoutMs);
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
        CloseHandle(m_output);
        CloseHandle(m_input);
    }

    bool started() const { return m_started; }
    DWORD id() const { return m_process.dwProcessId; }

    // The next line on its standard output, without its '\n'; none after the time or its end.
    std::optional<std::string> readLine(DWORD timeoutMs)
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            DWORD available = 0;
            if (!PeekNamedPipe(m_output, nullptr, 0, nullptr, &available, nullptr))
                return std::nullopt; // the program ended and its end of the pipe is closed
            if (available == 0) {
                if (GetTickCount64() > deadline)
                    return std::nullopt;
                Sleep(20);
                continue;
            }
            std::string chunk(available, '\0');
            DWORD count = 0;
            if (!ReadFile(m_output, chunk.data(), available, &count, nullptr))
                return std::nullopt;
            m_buffer.append(chunk, 0, count);
        }
    }

    // Sends one control line and gives its answer.
    std::optional<std::string> control(const std::string &line)
    {
        const std::string text = line + "\n";
        DWORD written = 0;
        if (!WriteFile(m_input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return std::nullopt;
        return readLine(kExitTimeoutMs);
    }

    // The exit code, once it ended within the time.
    std::optional<DWORD> waitForExit(DWORD timeoutMs)
    {
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HANDLE m_output = nullptr;
    HANDLE m_input = nullptr;
    std::string m_buffer;
};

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

const auto *const kWinsock = ::testing::AddGlobalTestEnvironment(new Winsock);

// A blocking client socket that gives up a read after a few seconds.
class Client
{
public:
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
        m_connected =
            connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~Client() { closesocket(m_socket); }

    bool connected() const { return m_connected; }

    // Sends a request and reads one reply's worth of bytes.
    std::string ask(std::string_view request)
    {
        if (send(m_socket, request.data(), static_cast<int>(request.size()), 0) == SOCKET_ERROR)
            return "send failed";
        std::string reply;
        char buffer[64];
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

// The port of a line "listening on 127.0.0.1:PORT"; 0 for any other line.
int listeningPort(const std::optional<std::string> &line)
{
    constexpr std::string_view kPrefix = "listening on 127.0.0.1:";
    if (!line || !line->starts_with(kPrefix))
        return 0;
    return std::atoi(line->c_str() + kPrefix.size());
}

struct WindowSearch {
    DWORD process;
    std::vector<HWND> found;
};

// The visible top-level windows of a process.
std::vector<HWND> visibleWindowsOf(DWORD process)
{
    WindowSearch search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto &search = *reinterpret_cast<WindowSearch *>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search.process && IsWindowVisible(window))
                search.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string titleOf(HWND window)
{
    wchar_t title[256];
    const int length = GetWindowTextW(window, title, 256);
    return dialora::win32::Narrow(std::wstring_view(title, static_cast<std::size_t>(length)));
}

TEST(HostProcessWin32, ShowsItsWindowAnswersLevelAndFrequencyAndClosesOnWmClose)
{
    HostProcess host(L"--port 0 --level -73.5");
    ASSERT_TRUE(host.started());
    const int port = listeningPort(host.readLine(kStartTimeoutMs));
    ASSERT_GT(port, 0);

    const std::vector<HWND> windows = visibleWindowsOf(host.id());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(titleOf(windows[0]), "Obrin RGX");

    Client client(port);
    ASSERT_TRUE(client.connected());
    const std::string level = client.ask("RX00;");
    EXPECT_EQ(level, "RX00-00000073.5;");
    EXPECT_TRUE(obrin::isWellFormedReply(level));
    const std::string frequency = client.ask("FX03;");
    EXPECT_EQ(frequency, "FX0300010136000;");
    EXPECT_TRUE(obrin::isWellFormedReply(frequency));

    ASSERT_TRUE(PostMessageW(windows[0], WM_CLOSE, 0, 0));
    EXPECT_EQ(host.waitForExit(kExitTimeoutMs), 0u);
}

TEST(HostProcessWin32, StandardInputControlsTheLevelAndQuits)
{
    HostProcess host(L"--headless --port 0 --stdin-control --level -80 --frequency 2=3600000");
    ASSERT_TRUE(host.started());
    const int port = listeningPort(host.readLine(kStartTimeoutMs));
    ASSERT_GT(port, 0);
    EXPECT_TRUE(visibleWindowsOf(host.id()).empty()) << "--headless shows no window";
    Client client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.ask("RX01;"), "RX01-00000080.0;");
    EXPECT_EQ(client.ask("FX01;"), "FX0100003600000;");
    EXPECT_EQ(host.control("level -55.5"), "ok level -55.5");
    EXPECT_EQ(client.ask("RX01;"), "RX01-00000055.5;");
    EXPECT_EQ(host.control("stats"), "ok stats connections=1 requests=3 flooded=0");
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
    getsockname(blocker, reinterpret_cast<sockaddr *>(&address), &length);
    const std::wstring busyPort = std::to_wstring(ntohs(address.sin_port));

    struct Case {
        std::wstring arguments;
        DWORD code;
    };
    for (const Case &c : {Case{L"--headless --port " + busyPort, 1}, Case{L"--bogus", 2},
                          Case{L"--port x", 2}, Case{L"--fault weird", 2}}) {
        HostProcess host(c.arguments);
        ASSERT_TRUE(host.started());
        EXPECT_EQ(host.waitForExit(kStartTimeoutMs), c.code) << dialora::win32::Narrow(c.arguments);
        EXPECT_EQ(host.readLine(0), std::nullopt) << "no listening line";
    }
    closesocket(blocker);
}

} // namespace
