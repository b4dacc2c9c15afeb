/*
 * Starts a program with its standard input and output on anonymous pipes and talks to it one line
 * at a time: control writes a line, and readLine assembles output from the pipe into lines. The
 * destructor terminates a program that is still running and closes every handle. HostProgram reads
 * the host's first output line to learn its port. It asks for counts through the "stats" control
 * line, which needs the host to read control lines from its standard input.
 */
#include "TestProcess.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace dialora::test {

namespace {

constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kAnswerTimeoutMs = 10000;
constexpr DWORD kEndTimeoutMs = 10000;

} // namespace

std::wstring besideThisProgram(const std::wstring &program)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path, length);
    // When the path has no separator, npos + 1 wraps to 0, and the result is `program` alone.
    return self.substr(0, self.find_last_of(L"\\/") + 1) + program;
}

TestProcess::TestProcess(const std::wstring &program, const std::wstring &arguments)
{
    // Both pipes are created inheritable so the child can receive its ends through
    // STARTF_USESTDHANDLES.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childOutput = nullptr;
    HANDLE childInput = nullptr;
    if (!CreatePipe(&m_output, &childOutput, &inherit, 0)
        || !CreatePipe(&childInput, &m_input, &inherit, 0))
        return;
    // The parent's ends stay out of the child. Otherwise the child would hold its own output
    // pipe's write end, and the pipe would never break when it exits.
    SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    // Standard error is not piped: it goes to the test program's own error output.
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool fullPath = program.find_first_of(L"\\/") != std::wstring::npos;
    std::wstring commandLine =
        L"\"" + (fullPath ? program : besideThisProgram(program)) + L"\" " + arguments;
    m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &m_process);
    // The parent closes its copies of the child's ends. The child's exit then closes the last
    // write handle, and readLine sees the pipe fail.
    CloseHandle(childOutput);
    CloseHandle(childInput);
}

TestProcess::~TestProcess()
{
    if (m_started) {
        if (running()) {
            // Exit code 99 marks a program ended by the test rather than by itself.
            TerminateProcess(m_process.hProcess, 99);
            WaitForSingleObject(m_process.hProcess, kEndTimeoutMs);
        }
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    CloseHandle(m_output);
    CloseHandle(m_input);
}

bool TestProcess::running() const
{
    // A zero-time wait tells whether the process handle is signalled, that is, whether it has
    // ended.
    return m_started && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT;
}

std::optional<std::string> TestProcess::readLine(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Text after the first '\n' stays in m_buffer for the next call: with "a\nb" buffered this
        // returns "a" and keeps "b". A '\r' before the '\n' stays in the line.
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        DWORD available = 0;
        // Peeking first means ReadFile only runs when bytes are waiting, so it never blocks past
        // the deadline.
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
        // Only the `count` bytes actually read are kept.
        m_buffer.append(chunk, 0, count);
    }
}

std::optional<std::string> TestProcess::control(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!WriteFile(m_input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return std::nullopt;
    return readLine(kAnswerTimeoutMs);
}

std::optional<DWORD> TestProcess::waitForExit(DWORD timeoutMs)
{
    // A timeout or a failed wait both give no exit code.
    if (!m_started || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

HostProgram::HostProgram(const std::wstring &arguments)
    : TestProcess(L"ObrinRGX.exe", arguments)
{
    if (started())
        m_port = listeningPort(readLine(kStartTimeoutMs));
}

HostStats HostProgram::stats()
{
    HostStats stats;
    // A line "ok stats connections=2 requests=17" fills both. A field sscanf could not match keeps
    // its -1.
    if (const std::optional<std::string> line = control("stats"))
        std::sscanf(line->c_str(), "ok stats connections=%d requests=%lld", &stats.connections,
                    &stats.requests);
    return stats;
}

int listeningPort(const std::optional<std::string> &line)
{
    constexpr std::string_view kPrefix = "listening on 127.0.0.1:";
    if (!line || !line->starts_with(kPrefix))
        return 0;
    return std::atoi(line->c_str() + kPrefix.size());
}

} // namespace dialora::test
