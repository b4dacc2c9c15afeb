// ObrinRGX.exe: the stand-in host on Win32, the same program as the Linux one around the same
// portable core (see --help): its window, a Winsock server whose events come as window
// messages, and the standard-input control read by a thread of its own.

#include "HostControl.h"
#include "HostOptions.h"
#include "HostSimulation.h"
#include "HostState.h"
#include "Random.h"
#include "WinHostServer.h"
#include "WinHostWindow.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"

// Winsock's header first: windows.h would otherwise bring the old one.
#include <winsock2.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace obrin;

namespace {

constexpr UINT kShowTimeoutMs = 3000;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT kInputMessage = WM_APP + 10; // lParam: a std::string of standard input, taken
constexpr UINT kInputEndMessage = WM_APP + 11;
constexpr wchar_t kEventsClassName[] = L"ObrinRGXEvents";

void printLine(std::FILE *stream, const std::string &text)
{
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The arguments after the program name, as UTF-8.
std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(dialora::win32::Narrow(arguments[i]));
    LocalFree(arguments);
    return result;
}

// Reads standard input until its end and hands each piece to the window, which owns it then.
void readInput(HWND events)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[4096];
    DWORD count = 0;
    while (ReadFile(input, chunk, sizeof chunk, &count, nullptr) && count > 0) {
        auto *bytes = new std::string(chunk, count);
        if (!PostMessageW(events, kInputMessage, 0, reinterpret_cast<LPARAM>(bytes))) {
            delete bytes;
            return;
        }
    }
    PostMessageW(events, kInputEndMessage, 0, 0);
}

// The program's run: the server and the window, driven by the messages of a message-only
// window that outlives the visible one ("close-window" leaves the server serving).
class HostApplication
{
public:
    HostApplication(const HostOptions &options, std::uint64_t seed)
        : m_options(options)
        , m_simulation(seed, options.frequencies, options.level)
        , m_state(m_simulation, options.fault, options.dropAfter, options.delayMs,
                  options.floodRate, seed)
    {
    }

    ~HostApplication()
    {
        m_window.reset();
        m_server.reset();
        if (m_events)
            DestroyWindow(m_events);
    }

    // 0 to go on; otherwise the exit code.
    int start()
    {
        if (!createEventWindow()) {
            printHostError("cannot create a window");
            return 1;
        }
        m_server = std::make_unique<win::WinHostServer>(m_state, m_events);
        std::string error;
        if (!m_server->listen(m_options.address, m_options.port, error)) {
            printHostError("cannot listen on " + endpointText(m_options.address, m_options.port)
                           + ": " + error);
            return 1;
        }
        if (m_options.headless)
            announce();
        else if (!openWindow())
            return 1;
        if (m_options.stdinControl)
            std::thread(readInput, m_events).detach();
        return 0;
    }

    int run()
    {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    }

private:
    bool createEventWindow()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &HostApplication::procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kEventsClassName;
        RegisterClassExW(&windowClass);
        m_events = CreateWindowExW(0, kEventsClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, this);
        return m_events != nullptr;
    }

    bool openWindow()
    {
        win::WinHostWindow::Events events;
        events.endpoint = [this] { return endpoint(); };
        events.firstPainted = [this] { announce(); };
        events.destroyed = [this] { windowDestroyed(); };
        m_window = std::make_unique<win::WinHostWindow>(m_state, m_options.title,
                                                        m_options.geometry, std::move(events));
        if (!m_window->isValid()) {
            printHostError("cannot create the window");
            return false;
        }
        if (m_options.hidden) {
            announce();
            return true;
        }
        // Announce only once the window is on screen, so that a test waiting for the line
        // finds the window; give up waiting after a few seconds.
        SetTimer(m_events, kShowTimer, kShowTimeoutMs, nullptr);
        m_window->show();
        return true;
    }

    std::string endpoint() const { return endpointText(m_server->address(), m_server->port()); }

    void announce()
    {
        if (m_announced)
            return;
        m_announced = true;
        printLine(stdout, "listening on " + endpoint());
    }

    void windowDestroyed()
    {
        // The user closed the window: the program ends with it, as the host does.
        if (!m_closingByCommand)
            PostQuitMessage(0);
    }

    void handleInput(std::string *bytes, bool ended)
    {
        std::vector<std::string> lines;
        if (bytes) {
            lines = m_reader.feed(*bytes);
            delete bytes;
        } else if (ended) {
            if (std::optional<std::string> last = m_reader.finish())
                lines.push_back(*last);
        }
        for (const std::string &line : lines)
            handleLine(line);
        if (m_reader.takeOverflow())
            printLine(stdout, std::string(ControlLineReader::kTooLong));
    }

    void handleLine(const std::string &line)
    {
        const ControlOutcome outcome = applyControlLine(m_state, line);
        switch (outcome.action) {
        case ControlAction::None:
            break;
        case ControlAction::FaultChanged:
            m_server->faultModeChanged();
            break;
        case ControlAction::ResetConnections:
            m_server->resetConnections();
            break;
        case ControlAction::CloseWindow:
            m_closingByCommand = true;
            m_window.reset();
            break;
        case ControlAction::Quit:
            printLine(stdout, outcome.answer);
            PostQuitMessage(0);
            return;
        }
        if (outcome.answer.empty())
            return;
        if (m_window)
            m_window->refresh();
        printLine(stdout, outcome.answer);
    }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case win::WinHostServer::kListenMessage:
            m_server->onListenEvent(lParam);
            break;
        case win::WinHostServer::kSocketMessage:
            m_server->onSocketEvent(wParam, lParam);
            break;
        case WM_TIMER:
            if (wParam == kShowTimer) {
                KillTimer(m_events, kShowTimer);
                announce();
            } else {
                m_server->onTimer(wParam);
            }
            break;
        case kInputMessage:
            handleInput(reinterpret_cast<std::string *>(lParam), false);
            break;
        case kInputEndMessage:
            handleInput(nullptr, true);
            break;
        default:
            return DefWindowProcW(m_events, message, wParam, lParam);
        }
        if (m_window
            && (message == win::WinHostServer::kListenMessage
                || message == win::WinHostServer::kSocketMessage))
            m_window->refresh(); // the number of connections may have changed
        return 0;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *self = dialora::win32::WindowOwner<HostApplication>(window, message, lParam);
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        if (!self->m_events)
            self->m_events = window; // messages during CreateWindowExW come before it returns
        return self->handle(message, wParam, lParam);
    }

    const HostOptions &m_options;
    HostSimulation m_simulation;
    HostState m_state;
    HWND m_events = nullptr;
    std::unique_ptr<win::WinHostServer> m_server;
    std::unique_ptr<win::WinHostWindow> m_window;
    ControlLineReader m_reader;
    bool m_announced = false;
    bool m_closingByCommand = false;
};

} // namespace

int main()
{
    // Line ends as on Linux: a reader of "listening on ..." gets no '\r'.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    const OptionsResult parsed = parseHostOptions(commandLineArguments());
    if (const std::optional<int> code = answerInsteadOfRunning(parsed))
        return *code;

    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
        printHostError("cannot start Winsock");
        return 1;
    }
    const HostOptions &options = parsed.options;
    int code = 0;
    {
        HostApplication application(options, options.seed ? *options.seed : Random::systemSeed());
        code = application.start();
        if (code == 0)
            code = application.run();
    }
    WSACleanup();
    return code;
}
