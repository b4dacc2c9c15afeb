#include "win32/Win32DesktopServices.h"

#include "app/Utf8Path.h"
#include "win32/SystemHandle.h"
#include "win32/UserAccount.h"
#include "win32/WideText.h"
#include "win32/WindowOwner.h"

#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <utility>

namespace dialora::win32 {

// How the ordering promises are kept. Windows calls a low-level mouse hook on the thread that
// set it, from that thread's message retrieval, before it puts the event into the queue of the
// window's thread; the event goes on only when the hook has returned. Whatever the hook posts
// is queued here and a wake-up message is posted to the services' own window at once, before
// the event reaches any queue. GetMessage takes posted messages before input messages, so a
// button press that follows an event reaches this program's windows only after the wake-up,
// which hands every queued message to the handler first.
// A window moves in answer to input that has been through the hook already, so when its move
// notice arrives, what the hook posted for that input is queued; the wake-up that tells the
// move hands the queued messages over before it calls the move handler.

namespace {

// Private to the services' own window class: no other window is sent it by this program.
constexpr UINT kWakeMessage = WM_APP;
constexpr wchar_t kWakeWindowClass[] = L"DialoraDesktopServicesWake";

HWND toHwnd(WindowHandle window)
{
    // Window handles are sign-extended from their 32 bits.
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

WindowHandle toHandle(HWND window)
{
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

std::uint64_t ticksOf(const FILETIME &time)
{
    return std::uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// When the process `pid` started, if it still runs and runs as `user`.
std::optional<std::uint64_t> startOfUsersProcess(DWORD pid, const std::vector<BYTE> &user)
{
    const SystemHandle process{OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)};
    if (!process.isValid())
        return std::nullopt;
    // An ended process lives on while handles to it are open; a program that truly ended
    // with the code STILL_ACTIVE would pass for running, which no program here does.
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.get(), &exitCode) || exitCode != STILL_ACTIVE)
        return std::nullopt;
    std::vector<BYTE> owner = ProcessUserSid(process.get());
    if (owner.empty() || user.empty() || !EqualSid(owner.data(), const_cast<BYTE *>(user.data())))
        return std::nullopt;
    FILETIME created{}, exited{}, kernel{}, userTime{};
    if (!GetProcessTimes(process.get(), &created, &exited, &kernel, &userTime))
        return std::nullopt;
    return ticksOf(created);
}

BOOL CALLBACK collectWindow(HWND window, LPARAM windows)
{
    reinterpret_cast<std::vector<WindowHandle> *>(windows)->push_back(toHandle(window));
    return TRUE;
}

std::string titleOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring title(std::size_t(length) + 1, L'\0');
    title.resize(std::size_t(std::max(0, GetWindowTextW(window, title.data(), length + 1))));
    return Narrow(title);
}

bool isOwnWindow(HWND window)
{
    DWORD pid = 0;
    return window && GetWindowThreadProcessId(window, &pid) != 0 && pid == GetCurrentProcessId();
}

bool isWholeWindow(LONG object, LONG child)
{
    return object == OBJID_WINDOW && child == CHILDID_SELF;
}

ATOM registerWakeWindowClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWakeWindowClass;
    return RegisterClassExW(&windowClass);
}

// The services whose event hooks these are; the system tells a hook only by its handle.
std::vector<std::pair<HWINEVENTHOOK, Win32DesktopServices *>> &eventHookOwners()
{
    static std::vector<std::pair<HWINEVENTHOOK, Win32DesktopServices *>> owners;
    return owners;
}

// The services whose low-level mouse hook is set; a process has one.
Win32DesktopServices *s_mouseWatcher = nullptr;

} // namespace

Win32DesktopServices::Win32DesktopServices()
{
    static const ATOM wakeWindowClass = registerWakeWindowClass(&wakeWindowProcedure);
    m_wakeWindow = CreateWindowExW(0, MAKEINTATOM(wakeWindowClass), nullptr, 0, 0, 0, 0, 0,
                                   HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

Win32DesktopServices::~Win32DesktopServices()
{
    removeMouseHook();
    stopWatching();
    DestroyWindow(m_wakeWindow);
}

std::vector<ProcessEntry> Win32DesktopServices::processSnapshot() const
{
    const SystemHandle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
    if (!snapshot.isValid())
        return {};
    const std::vector<BYTE> user = ProcessUserSid(GetCurrentProcess());
    std::vector<ProcessEntry> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (const auto started = startOfUsersProcess(entry.th32ProcessID, user))
            processes.push_back({entry.th32ProcessID, {Narrow(entry.szExeFile)}, *started});
    }
    return processes;
}

std::uint32_t Win32DesktopServices::currentProcessId() const
{
    return GetCurrentProcessId();
}

std::vector<WindowHandle> Win32DesktopServices::topLevelWindows() const
{
    std::vector<WindowHandle> windows;
    EnumWindows(&collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::uint32_t Win32DesktopServices::windowProcessId(WindowHandle window) const
{
    DWORD pid = 0;
    return window && GetWindowThreadProcessId(toHwnd(window), &pid) ? pid : 0;
}

bool Win32DesktopServices::isWindowVisible(WindowHandle window) const
{
    return window && IsWindowVisible(toHwnd(window));
}

std::string Win32DesktopServices::windowTitle(WindowHandle window) const
{
    return window ? titleOf(toHwnd(window)) : std::string();
}

// FindWindowEx compares titles without regard to case; its candidates are checked here.
WindowHandle Win32DesktopServices::findWindow(const std::string &title) const
{
    const std::wstring wideTitle = Widen(title);
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, wideTitle.c_str()); window;
         window = FindWindowExW(nullptr, window, nullptr, wideTitle.c_str())) {
        if (titleOf(window) == title)
            return toHandle(window);
    }
    return 0;
}

// The window events reach this thread through its message loop, which runs before the timers
// that ask: what they told is current as of the question.
bool Win32DesktopServices::windowHasTitle(WindowHandle window, const std::string &title)
{
    const HWND hwnd = toHwnd(window);
    // Asked each time: a window can go without an event, destroyed with its process's end or
    // by a system that tells other processes nothing of it (Wine).
    if (!IsWindow(hwnd)) {
        m_watched.exists = false;
        return false;
    }
    // A vanished window's handle may come back for a new window.
    if (hwnd != m_watched.window || !m_watched.exists)
        watchWindow(hwnd);
    if (m_watched.titleChanged) {
        m_watched.title = titleOf(hwnd);
        m_watched.titleChanged = false;
    }
    return m_watched.exists && m_watched.title == title;
}

// The events are asked for before the title is read, so no change can slip in between.
void Win32DesktopServices::watchWindow(HWND window)
{
    stopWatching();
    m_watched.window = window;
    DWORD pid = 0;
    if (!window || !GetWindowThreadProcessId(window, &pid))
        return;
    // Events of the window's process, from whichever of its threads raises them.
    m_windowEventHook =
        SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                        &windowEventProcedure, pid, 0, WINEVENT_OUTOFCONTEXT);
    if (m_windowEventHook)
        eventHookOwners().emplace_back(m_windowEventHook, this);
    m_watched.exists = true;
    m_watched.title = titleOf(window);
}

// Nothing is told of the window watched before.
void Win32DesktopServices::stopWatching()
{
    if (m_windowEventHook) {
        UnhookWinEvent(m_windowEventHook);
        std::erase(eventHookOwners(), std::pair(m_windowEventHook, this));
        m_windowEventHook = nullptr;
    }
    m_watched = {};
}

void CALLBACK Win32DesktopServices::windowEventProcedure(HWINEVENTHOOK hook, DWORD event,
                                                         HWND window, LONG object, LONG child,
                                                         DWORD, DWORD)
{
    // An event queued before its hook was removed finds no owner.
    const auto &owners = eventHookOwners();
    const auto owner = std::find_if(owners.begin(), owners.end(),
                                    [hook](const auto &entry) { return entry.first == hook; });
    if (owner != owners.end() && isWholeWindow(object, child))
        owner->second->handleWindowEvent(event, window);
}

void Win32DesktopServices::handleWindowEvent(DWORD event, HWND window)
{
    if (window != m_watched.window)
        return;
    switch (event) {
    case EVENT_OBJECT_NAMECHANGE:
        m_watched.titleChanged = true;
        break;
    case EVENT_OBJECT_LOCATIONCHANGE:
        // A drag brings an event for each step: the handler runs once for those that came
        // before the wake-up is handled.
        if (m_moveHandler && !std::exchange(m_watched.moveToTell, true))
            requestWake();
        break;
    default:
        break;
    }
}

void Win32DesktopServices::setMoveHandler(MoveHandler moved)
{
    m_moveHandler = std::move(moved);
}

std::optional<WindowRect> Win32DesktopServices::windowRect(WindowHandle window) const
{
    RECT rect{};
    if (!window || !GetWindowRect(toHwnd(window), &rect))
        return std::nullopt;
    return WindowRect{rect.left, rect.top, rect.right, rect.bottom};
}

bool Win32DesktopServices::moveWindow(WindowHandle window, const WindowRect &rect)
{
    return window && IsWindow(toHwnd(window))
        && MoveWindow(toHwnd(window), rect.left, rect.top, rect.width(), rect.height(), TRUE);
}

// The primary monitor is the one whose top-left corner is the origin of the screen's pixels.
Rect Win32DesktopServices::screenGeometry() const
{
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32DesktopServices::messageBox(const std::string &text, const std::string &title)
{
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(title).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_TASKMODAL | MB_SETFOREGROUND);
}

bool Win32DesktopServices::postMessage(WindowHandle window, std::uint32_t message,
                                       std::uintptr_t wParam, std::uintptr_t lParam)
{
    if (!window || !isOwnWindow(toHwnd(window)))
        return false;
    if (m_postedMessages.post({window, message, wParam, lParam}))
        requestWake();
    return true;
}

void Win32DesktopServices::setMessageHandler(MessageHandler handler)
{
    m_messageHandler = std::move(handler);
}

// One wake-up at a time: it hands over everything queued until it is handled. A queue too
// full to take it is tried again with the next message.
void Win32DesktopServices::requestWake()
{
    // Without its window a post would go to the thread, where nothing handles it.
    if (!m_wakeRequested && m_wakeWindow)
        m_wakeRequested = PostMessageW(m_wakeWindow, kWakeMessage, 0, 0) != 0;
}

// Anyone may post this window a message; it only ever hands over what this process queued.
LRESULT CALLBACK Win32DesktopServices::wakeWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                           LPARAM lParam)
{
    auto *services = WindowOwner<Win32DesktopServices>(window, message, lParam);
    if (message == kWakeMessage && services) {
        services->wake();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Win32DesktopServices::wake()
{
    m_wakeRequested = false;
    deliverPostedMessages();
    if (std::exchange(m_watched.moveToTell, false) && m_moveHandler)
        m_moveHandler();
}

void Win32DesktopServices::deliverPostedMessages()
{
    for (const PostedMessage &message : m_postedMessages.takeAll()) {
        if (m_messageHandler)
            m_messageHandler(message);
    }
}

void Win32DesktopServices::setMouseHook(MouseHook hook)
{
    if (s_mouseWatcher && s_mouseWatcher != this)
        s_mouseWatcher->removeMouseHook();
    m_mouseHook = std::move(hook);
    if (!m_mouseHookHandle)
        m_mouseHookHandle =
            SetWindowsHookExW(WH_MOUSE_LL, &mouseHookProcedure, GetModuleHandleW(nullptr), 0);
    if (!m_mouseHookHandle) {
        OutputDebugStringW(L"Win32DesktopServices: the mouse hook cannot be set; the mouse is "
                           L"not watched\n");
        return;
    }
    s_mouseWatcher = this;
}

void Win32DesktopServices::removeMouseHook()
{
    if (m_mouseHookHandle)
        UnhookWindowsHookEx(std::exchange(m_mouseHookHandle, nullptr));
    if (s_mouseWatcher == this)
        s_mouseWatcher = nullptr;
    m_mouseHook = nullptr;
}

// The hook only watches: every event goes on to the next hook and its window.
LRESULT CALLBACK Win32DesktopServices::mouseHookProcedure(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && s_mouseWatcher && s_mouseWatcher->m_mouseHook) {
        const auto &event = *reinterpret_cast<const MSLLHOOKSTRUCT *>(lParam);
        s_mouseWatcher->m_mouseHook(code, std::uint32_t(wParam),
                                    mouseEventParameter({event.pt.x, event.pt.y}));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool Win32DesktopServices::openDocument(const std::string &path)
{
    std::filesystem::path document = PathOfUtf8(path);
    const std::wstring file = document.make_preferred().wstring();
    // The shell may hand the document to extensions that need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // No box of the shell's own on a failure: the caller reports it.
    execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    execute.lpVerb = L"open";
    execute.lpFile = file.c_str();
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&execute);
    if (SUCCEEDED(com))
        CoUninitialize();
    return opened;
}

} // namespace dialora::win32
