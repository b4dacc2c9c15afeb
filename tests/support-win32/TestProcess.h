#pragma once

// Windows programs the tests start from the folder of the test program, with their standard
// input and output on pipes, and ended when still running at the end of the test.

#include <windows.h>

#include <optional>
#include <string>

namespace dialora::test {

// `program` (a file name) in the folder of the running test program.
std::wstring besideThisProgram(const std::wstring &program);

class TestProcess
{
public:
    // `program`: a file name in the test program's folder, or a full path.
    TestProcess(const std::wstring &program, const std::wstring &arguments);
    ~TestProcess();
    TestProcess(const TestProcess &) = delete;
    TestProcess &operator=(const TestProcess &) = delete;

    bool started() const { return m_started; }
    DWORD id() const { return m_process.dwProcessId; }
    bool running() const;

    // The next line on its standard output, without its '\n'; none after the time or its end.
    std::optional<std::string> readLine(DWORD timeoutMs);
    // Sends one control line and gives the next line of its output, the answer.
    std::optional<std::string> control(const std::string &line);
    // The exit code, once it ended within the time.
    std::optional<DWORD> waitForExit(DWORD timeoutMs);

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    HANDLE m_output = nullptr;
    HANDLE m_input = nullptr;
    std::string m_buffer;
};

// What the host's "stats" control line counts; -1 for what it did not answer.
struct HostStats {
    int connections = -1;
    long long requests = -1;
};

// The stand-in host, ObrinRGX.exe, and the port of its "listening on" line.
class HostProgram : public TestProcess
{
public:
    explicit HostProgram(const std::wstring &arguments);
    // 0 until it announced its port, or when it did not in time.
    int port() const { return m_port; }
    // The links it has and the requests it answered; it must have been started with
    // --stdin-control.
    HostStats stats();

private:
    int m_port = 0;
};

// The port of a line "listening on 127.0.0.1:PORT"; 0 for any other line.
int listeningPort(const std::optional<std::string> &line);

} // namespace dialora::test
