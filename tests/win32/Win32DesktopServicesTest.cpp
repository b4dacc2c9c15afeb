// The Windows desktop services against windows this test makes in its own process, with the
// message loop run as a program runs it.
#include "win32/Win32DesktopServices.h"
#include "TestDesktop.h"

#include "win32/WideText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace dialora {

// These let gtest print the rectangle types in failure messages. They are found by
// argument-dependent lookup in the types' namespace.
static void PrintTo(const WindowRect &rect, std::ostream *stream)
{
    *stream << '[' << rect.left << ", " << rect.top << " - " << rect.right << ", " << rect.bottom
            << ']';
}

static void PrintTo(const Rect &rect, std::ostream *stream)
{
    *stream << '[' << rect.x << ", " << rect.y << ' ' << rect.width << 'x' << rect.height << ']';
}

namespace win32 {
namespace {

using namespace std::chrono_literals;

// What the test windows' procedure saw, in order: the button presses they got and the
// private message when it arrives as a window message.
std::vector<std::string> g_windowLog;

// Only presses and the private message are logged. Every message still goes to DefWindowProcW, so
// the windows behave as ordinary ones.
LRESULT CALLBACK testWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN)
        g_windowLog.push_back("window press");
    if (message == kFollowMessage)
        g_windowLog.push_back("window follow");
    return DefWindowProcW(window, message, wParam, lParam);
}

// The class is registered once, on the first call, by the static's initialiser. MAKEINTATOM passes
// the atom where a class name is expected.
const wchar_t *testWindowClass()
{
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &testWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"Win32DesktopServicesTestWindow";
        return RegisterClassExW(&windowClass);
    }();
    return MAKEINTATOM(atom);
}

// A random number keeps a title from matching a window of another test or another run.
std::string uniqueTitle(const std::string &base)
{
    return base + " " + std::to_string(std::random_device()());
}

// A top-level window of this process, destroyed with the object unless the test did first.
// Hidden unless the test needs it shown: under Wine without a window manager, each shown
// window costs a second at its end.
class TestWindow
{
public:
    // The rectangle's width and height become the window's size at its left and top.
    TestWindow(const std::string &title, const WindowRect &rect, bool visible = false)
        : m_window(CreateWindowExW(0, testWindowClass(), Widen(title).c_str(), WS_OVERLAPPEDWINDOW,
                                   rect.left, rect.top, rect.width(), rect.height(), nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr))
    {
        if (visible)
            ShowWindow(m_window, SW_SHOWNORMAL);
    }
    ~TestWindow()
    {
        // A test may destroy the window first (goneWindow does), so the destructor checks before
        // destroying.
        if (IsWindow(m_window))
            DestroyWindow(m_window);
    }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    HWND hwnd() const { return m_window; }
    WindowHandle handle() const { return WindowHandle(reinterpret_cast<std::uintptr_t>(m_window)); }

private:
    HWND m_window;
};

// Runs the message loop as the program does until `condition` holds; false when `timeout`
// passes first.
bool runLoopUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 5s)
{
    // The condition is tested before any wait, so one that already holds returns at once. Each
    // turn waits at most 10 ms for input, then dispatches everything queued.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// Runs the loop for `duration`, to see that nothing more comes.
void runLoopFor(std::chrono::milliseconds duration)
{
    // The condition never holds, so the loop always runs the whole duration.
    runLoopUntil([] { return false; }, duration);
}

bool contains(const std::vector<WindowHandle> &windows, WindowHandle window)
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// This gives a window that this process does not own, for the checks that refuse such windows.
WindowHandle foreignWindow()
{
    // The desktop window belongs to the system's own process.
    return WindowHandle(reinterpret_cast<std::uintptr_t>(GetDesktopWindow()));
}

// A handle that no window has: one that had a window, gone now.
WindowHandle goneWindow()
{
    // The window is destroyed here, so its destructor later finds no window and does nothing.
    const TestWindow window("gone", {0, 0, 50, 50});
    const WindowHandle handle = window.handle();
    DestroyWindow(window.hwnd());
    return handle;
}

TEST(Win32DesktopServicesTest, WalksOwnWindowsWithTheirProcessVisibilityAndTitle)
{
    Win32DesktopServices services;
    // The title has a two-byte and a three-byte UTF-8 character, so windowTitle must convert from
    // UTF-16 to give it back equal.
    const std::string shownTitle = uniqueTitle("Shown \xc3\xa9\xe2\x82\xac");
    const TestWindow shown(shownTitle, {40, 40, 240, 190}, true);
    const TestWindow hidden(uniqueTitle("Hidden"), {60, 60, 260, 210});

    const std::vector<WindowHandle> windows = services.topLevelWindows();
    EXPECT_TRUE(contains(windows, shown.handle()));
    EXPECT_TRUE(contains(windows, hidden.handle()));
    for (const TestWindow *window : {&shown, &hidden})
        EXPECT_EQ(services.windowProcessId(window->handle()), GetCurrentProcessId());
    EXPECT_TRUE(services.isWindowVisible(shown.handle()));
    EXPECT_FALSE(services.isWindowVisible(hidden.handle()));
    EXPECT_EQ(services.windowTitle(shown.handle()), shownTitle);

    // Minimising leaves the window's visible state set, so isWindowVisible still says true.
    ShowWindow(shown.hwnd(), SW_MINIMIZE);
    EXPECT_TRUE(services.isWindowVisible(shown.handle())) << "minimised windows are visible";

    // For a handle with no window, the calls give empty answers: no listing, process id 0, not
    // visible, and an empty title.
    const WindowHandle gone = goneWindow();
    EXPECT_FALSE(contains(services.topLevelWindows(), gone));
    EXPECT_EQ(services.windowProcessId(gone), 0u);
    EXPECT_FALSE(services.isWindowVisible(gone));
    EXPECT_EQ(services.windowTitle(gone), "");
}

TEST(Win32DesktopServicesTest, FindsWindowsByTheirExactTitle)
{
    Win32DesktopServices services;
    const std::string number = std::to_string(std::random_device()());
    const TestWindow window("Find Me " + number, {40, 40, 240, 190});
    // Made later, so above the first: the system's own search, blind to case, meets it first.
    const TestWindow upperCase("FIND ME " + number, {60, 60, 260, 210});

    struct Case {
        std::string title;
        WindowHandle expected;
    };
    // The lower-case title would be found by the system's case-blind search. The services' search
    // still gives 0 for it, as for a prefix or an added trailing space.
    for (const Case &c :
         {Case{"Find Me " + number, window.handle()}, Case{"FIND ME " + number, upperCase.handle()},
          Case{"find me " + number, 0}, Case{"Find Me", 0}, Case{"Find Me " + number + " ", 0}}) {
        EXPECT_EQ(services.findWindow(c.title), c.expected) << c.title;
    }
}

TEST(Win32DesktopServicesTest, ReadsAndMovesTheOuterRectangle)
{
    Win32DesktopServices services;
    const TestWindow window(uniqueTitle("Moved"), {100, 120, 400, 320});

    // The corners 100,120 and 400,320 mean a 300x200 window. Moving to 50,70 and 410,330 also
    // changes the size.
    EXPECT_EQ(services.windowRect(window.handle()), (WindowRect{100, 120, 400, 320}));
    const WindowRect moved{50, 70, 410, 330};
    EXPECT_TRUE(services.moveWindow(window.handle(), moved));
    EXPECT_EQ(services.windowRect(window.handle()), moved);

    const WindowHandle gone = goneWindow();
    EXPECT_EQ(services.windowRect(gone), std::nullopt);
    EXPECT_FALSE(services.moveWindow(gone, moved));
}

// Windows raises these events itself when a window changes; Wine 8 raises only the events of
// a window's creation, so the tests raise them too, as a program may for its own windows.
void raiseWindowEvent(HWND window, DWORD event)
{
    // OBJID_WINDOW with CHILDID_SELF names the window itself, not a part of it.
    NotifyWinEvent(event, window, OBJID_WINDOW, CHILDID_SELF);
}

TEST(Win32DesktopServicesTest, KnowsTheWatchedWindowsTitleFromItsEvents)
{
    Win32DesktopServices services;
    const std::string title = uniqueTitle("Watched");
    const TestWindow window(title, {40, 40, 240, 190});

    EXPECT_TRUE(services.windowHasTitle(window.handle(), title));
    EXPECT_FALSE(services.windowHasTitle(window.handle(), title + "x"));

    const std::string renamed = uniqueTitle("Renamed \xc3\xa9");
    SetWindowTextW(window.hwnd(), Widen(renamed).c_str());
    raiseWindowEvent(window.hwnd(), EVENT_OBJECT_NAMECHANGE);
    // The title stays the old one until the loop runs, because it changes only through the events.
    EXPECT_TRUE(services.windowHasTitle(window.handle(), title))
        << "the events come through the loop: until it runs, the title is the one known";
    EXPECT_TRUE(runLoopUntil([&] { return services.windowHasTitle(window.handle(), renamed); }));
    EXPECT_FALSE(services.windowHasTitle(window.handle(), title));

    DestroyWindow(window.hwnd());
    // The destroy event is raised after the window is gone, as the system raises it.
    raiseWindowEvent(window.hwnd(), EVENT_OBJECT_DESTROY);
    EXPECT_TRUE(runLoopUntil([&] { return !services.windowHasTitle(window.handle(), renamed); }));

    const std::string otherTitle = uniqueTitle("Watched next");
    const TestWindow other(otherTitle, {40, 40, 240, 190});
    // After the watched window goes away, a new window can be watched.
    EXPECT_TRUE(services.windowHasTitle(other.handle(), otherTitle)) << "another window watched";
}

TEST(Win32DesktopServicesTest, TellsABurstOfMovesOnceFromTheLoop)
{
    Win32DesktopServices services;
    const std::string title = uniqueTitle("Dragged");
    const TestWindow window(title, {40, 40, 240, 190});
    const TestWindow other(uniqueTitle("Not watched"), {300, 40, 500, 190});
    int moves = 0;
    services.setMoveHandler([&] { ++moves; });
    ASSERT_TRUE(services.windowHasTitle(window.handle(), title));

    // There are five moves of 10 px each, every one with its event, and all of them are told as
    // one.
    for (int step = 1; step <= 5; ++step) {
        MoveWindow(window.hwnd(), 40 + 10 * step, 40, 200, 150, TRUE);
        raiseWindowEvent(window.hwnd(), EVENT_OBJECT_LOCATIONCHANGE);
    }
    EXPECT_EQ(moves, 0) << "told from the loop, not from the move";
    EXPECT_TRUE(runLoopUntil([&] { return moves > 0; }));
    // This waits another 300 ms to see that no second notice follows the burst.
    runLoopFor(300ms);
    EXPECT_EQ(moves, 1);

    // A move of a window other than the watched one is never told.
    MoveWindow(other.hwnd(), 320, 40, 200, 150, TRUE);
    raiseWindowEvent(other.hwnd(), EVENT_OBJECT_LOCATIONCHANGE);
    runLoopFor(300ms);
    EXPECT_EQ(moves, 1) << "another window's move";

    // A change of size alone, with the position kept, counts as a move.
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER);
    raiseWindowEvent(window.hwnd(), EVENT_OBJECT_LOCATIONCHANGE);
    EXPECT_TRUE(runLoopUntil([&] { return moves == 2; })) << "a change of size";
}

// A move of the watched window hands over what was queued before it first.
TEST(Win32DesktopServicesTest, QueuedMessagesAreHandledBeforeTheMoveIsTold)
{
    Win32DesktopServices services;
    const std::string title = uniqueTitle("Dragged");
    const TestWindow window(title, {40, 40, 240, 190});
    std::vector<std::string> log;
    services.setMessageHandler([&](const PostedMessage &) { log.push_back("message"); });
    services.setMoveHandler([&] { log.push_back("move"); });
    ASSERT_TRUE(services.windowHasTitle(window.handle(), title));

    // The location event is raised before the message is posted, yet the handler sees the message
    // first.
    raiseWindowEvent(window.hwnd(), EVENT_OBJECT_LOCATIONCHANGE);
    // The event is on its way; the message is queued as the hook queues one.
    services.postMessage(window.handle(), kFollowMessage, MouseMove, 0);
    ASSERT_TRUE(runLoopUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"message", "move"}));
}

TEST(Win32DesktopServicesTest, PostsToOwnWindowsOnlyAndHandlesFromTheLoop)
{
    Win32DesktopServices services;
    const TestWindow window(uniqueTitle("Posted to"), {40, 40, 240, 190});
    std::vector<PostedMessage> handled;
    services.setMessageHandler([&](const PostedMessage &message) { handled.push_back(message); });

    // wParam and lParam reach the handler unchanged: LeftButtonDown and 42.
    EXPECT_TRUE(services.postMessage(window.handle(), kFollowMessage, LeftButtonDown, 42));
    EXPECT_TRUE(handled.empty()) << "handled from the loop, not from the post";
    ASSERT_TRUE(runLoopUntil([&] { return !handled.empty(); }));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].window, window.handle());
    EXPECT_EQ(handled[0].message, kFollowMessage);
    EXPECT_EQ(handled[0].wParam, std::uintptr_t(LeftButtonDown));
    EXPECT_EQ(handled[0].lParam, 42u);

    // A null handle, another process's window and a destroyed one are all refused, and nothing is
    // handled for them.
    for (const WindowHandle other : {WindowHandle(0), foreignWindow(), goneWindow()})
        EXPECT_FALSE(services.postMessage(other, kFollowMessage, LeftButtonDown, 0)) << other;
    runLoopFor(100ms);
    EXPECT_EQ(handled.size(), 1u);
}

TEST(Win32DesktopServicesTest, HandlesOnlyWhatThisProcessQueued)
{
    Win32DesktopServices services;
    const TestWindow window(uniqueTitle("Posted to"), {40, 40, 240, 190});
    int handled = 0;
    services.setMessageHandler([&](const PostedMessage &) { ++handled; });
    g_windowLog.clear();

    // The message as any program could post it through the system.
    PostMessageW(window.hwnd(), kFollowMessage, LeftButtonDown, 0);
    // Waiting for the window's own log proves the message was delivered. It reached the window but
    // not the handler.
    ASSERT_TRUE(runLoopUntil([] { return !g_windowLog.empty(); }));
    runLoopFor(100ms);
    EXPECT_EQ(handled, 0);
}

TEST(Win32DesktopServicesTest, QueuedMovesTakeThePlaceOfTheOneBefore)
{
    Win32DesktopServices services;
    const TestWindow window(uniqueTitle("Posted to"), {40, 40, 240, 190});
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> handled;
    services.setMessageHandler([&](const PostedMessage &message) {
        handled.emplace_back(message.wParam, message.lParam);
    });

    // A move is replaced by the next move only while no press comes between them. Here 1 gives way
    // to 2 before the press, and 4 gives way to 5, leaving 2, 3 and 5.
    const std::pair<MouseMessage, std::uintptr_t> posted[] = {
        {MouseMove, 1}, {MouseMove, 2}, {LeftButtonDown, 3}, {MouseMove, 4}, {MouseMove, 5}};
    for (const auto &[mouse, position] : posted)
        services.postMessage(window.handle(), kFollowMessage, mouse, position);
    ASSERT_TRUE(runLoopUntil([&] { return !handled.empty(); }));
    runLoopFor(100ms);
    const std::vector<std::pair<std::uintptr_t, std::uintptr_t>> expected = {
        {MouseMove, 2}, {LeftButtonDown, 3}, {MouseMove, 5}};
    EXPECT_EQ(handled, expected);
}

TEST(Win32DesktopServicesTest, WhatTheHookPostsIsHandledBeforeTheWindowSeesThePress)
{
    Win32DesktopServices services;
    const TestWindow window(uniqueTitle("Pressed"), {100, 100, 400, 300}, true);
    // Making the window the foreground one lets the synthetic click land on it.
    SetForegroundWindow(window.hwnd());
    // The window spans 100,100 to 400,300, so 250,200 lies inside it.
    const Point inside{250, 200};
    g_windowLog.clear();
    services.setMessageHandler([&](const PostedMessage &message) {
        if (message.wParam == LeftButtonDown)
            g_windowLog.push_back("follow press at "
                                  + std::to_string(mouseEventPosition(message.lParam).x) + ","
                                  + std::to_string(mouseEventPosition(message.lParam).y));
    });
    int firstHookCalls = 0;
    services.setMouseHook([&](int, std::uint32_t, std::uintptr_t) { ++firstHookCalls; });
    // A second setMouseHook replaces the first, which then never runs. Only codes of zero or more
    // are passed on as messages.
    services.setMouseHook([&](int code, std::uint32_t message, std::uintptr_t event) {
        if (code >= 0)
            services.postMessage(window.handle(), kFollowMessage, message, event);
    });

    // Input made with SendInput goes through the system's low-level hooks as a device's does.
    ASSERT_TRUE(test::sendMouseAt(MOUSEEVENTF_LEFTDOWN, {inside.x, inside.y}));
    ASSERT_TRUE(test::sendMouseAt(MOUSEEVENTF_LEFTUP, {inside.x, inside.y}));
    ASSERT_TRUE(runLoopUntil([] {
        return std::find(g_windowLog.begin(), g_windowLog.end(), "window press")
            != g_windowLog.end();
    }));
    // The press the hook posted is handled before the window gets the press itself.
    const std::vector<std::string> expected = {"follow press at 250,200", "window press"};
    EXPECT_EQ(g_windowLog, expected);
    EXPECT_EQ(firstHookCalls, 0) << "the second hook replaced the first";
}

TEST(Win32DesktopServicesTest, ListsThisProcessWithItsExecutableAndStart)
{
    Win32DesktopServices services;
    EXPECT_EQ(services.currentProcessId(), GetCurrentProcessId());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it must be a writable array. The child is
    // made suspended and without a window, so it appears in the snapshot without running.
    wchar_t commandLine[] = L"cmd.exe /c exit 0";
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &child));
    const auto entryOf = [](const std::vector<ProcessEntry> &processes, DWORD pid) {
        const auto found =
            std::find_if(processes.begin(), processes.end(),
                         [pid](const ProcessEntry &entry) { return entry.pid == pid; });
        return found == processes.end() ? std::optional<ProcessEntry>() : *found;
    };

    const std::vector<ProcessEntry> running = services.processSnapshot();
    const auto self = entryOf(running, GetCurrentProcessId());
    const auto started = entryOf(running, child.dwProcessId);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->exeNames, std::vector<std::string>{"dialora_win32_tests.exe"});
    EXPECT_TRUE(processRunsExecutable(*self, "dialora_win32_tests.exe"));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->exeNames, std::vector<std::string>{"cmd.exe"});
    EXPECT_GT(self->startTime, 0u);
    // This process started before its child, so its start time is not later.
    EXPECT_LE(self->startTime, started->startTime) << "the child started later";

    // Ended, the child lives on as long as its handle is open, but does not run.
    TerminateProcess(child.hProcess, 0);
    // The wait lets the termination finish. After it, the snapshot leaves the child out even
    // though its handle is still open.
    WaitForSingleObject(child.hProcess, 5000);
    EXPECT_FALSE(entryOf(services.processSnapshot(), child.dwProcessId));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

TEST(Win32DesktopServicesTest, ScreenIsThePrimaryMonitor)
{
    Win32DesktopServices services;
    std::optional<Rect> primary;
    // The lambda captures nothing, so it converts to the callback pointer, and the result travels
    // through the LPARAM. Returning TRUE goes on to the next monitor.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            if (GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY)) {
                const RECT &r = info.rcMonitor;
                *reinterpret_cast<std::optional<Rect> *>(found) =
                    Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&primary));
    ASSERT_TRUE(primary);
    EXPECT_EQ(services.screenGeometry(), *primary);
    EXPECT_GT(primary->width, 0);
}

TEST(Win32DesktopServicesTest, MessageBoxShowsItsTextAndReturnsWhenDismissed)
{
    Win32DesktopServices services;
    const std::string title = uniqueTitle("Notice \xc3\xa9");
    const std::string text = "Obrin RGX is not running!";
    std::string shownText;
    // The box holds this thread until it is dismissed: another one finds and dismisses it.
    std::thread dismisser([&] {
        // The helper tries up to 500 times, 10 ms apart, about five seconds in all, while
        // messageBox blocks the test thread.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (const HWND box = FindWindowW(nullptr, Widen(title).c_str())) {
                wchar_t buffer[256] = {};
                // The box's text is in its static control 0xFFFF.
                GetDlgItemTextW(box, 0xFFFF, buffer, 256);
                shownText = Narrow(buffer);
                // Posting IDOK as a command closes the box without this thread waiting on it.
                // messageBox then returns, and the join follows.
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(10);
        }
    });
    services.messageBox(text, title);
    dismisser.join();
    EXPECT_EQ(shownText, text);
}

TEST(Win32DesktopServicesTest, OpeningAMissingDocumentFails)
{
    Win32DesktopServices services;
    // The folder does not exist, so opening the document reports failure.
    EXPECT_FALSE(services.openDocument("C:/no such folder/Dialora help.html"));
}

} // namespace
} // namespace win32
} // namespace dialora
