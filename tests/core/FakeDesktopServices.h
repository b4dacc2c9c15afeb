/*
 * Stands in for DesktopServices with plain public data. A test fills processes and windows, and
 * the query overrides answer from them. Calls that act on the desktop are recorded in boxes,
 * posted and openedDocuments, or kept as handlers the test can invoke itself. The order of windows
 * is the Z order that topLevelWindows reports. Lookups by handle go through find, so an unknown
 * handle gets a default Window: pid 0, an empty title, visible. calls counts three of the lookups
 * and is mutable so the const overrides can count.
 */
#pragma once

#include "platform/DesktopServices.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace dialora::test {

// A desktop whose processes and windows a test sets up by hand.
class FakeDesktopServices : public DesktopServices
{
public:
    struct Window {
        WindowHandle handle = 0;
        std::uint32_t pid = 0;
        std::string title;
        bool visible = true;
        WindowRect rect;
    };

    std::vector<ProcessEntry> processes;
    std::uint32_t ownPid = 0;      // none of the processes unless a test says so
    std::vector<Window> windows;   // top of the Z order first
    Rect screen{0, 0, 1280, 1024}; // the primary monitor
    std::vector<std::pair<std::string, std::string>> boxes; // text, title
    std::vector<PostedMessage> posted;

    void addProcess(std::uint32_t pid, const std::string &name, std::uint64_t startTime = 0)
    {
        processes.push_back({pid, {name}, startTime});
    }
    void addWindow(const Window &window) { windows.push_back(window); }

    std::vector<ProcessEntry> processSnapshot() const override { return processes; }
    std::uint32_t currentProcessId() const override { return ownPid; }
    std::vector<WindowHandle> topLevelWindows() const override
    {
        std::vector<WindowHandle> handles;
        for (const Window &w : windows)
            handles.push_back(w.handle);
        return handles;
    }
    std::uint32_t windowProcessId(WindowHandle window) const override { return find(window).pid; }
    bool isWindowVisible(WindowHandle window) const override { return find(window).visible; }
    std::string windowTitle(WindowHandle window) const override { return find(window).title; }
    // The first window with exactly this title wins; 0 means none has it.
    WindowHandle findWindow(const std::string &title) const override
    {
        ++calls.findWindow;
        for (const Window &w : windows) {
            if (w.title == title)
                return w.handle;
        }
        return 0;
    }
    bool windowHasTitle(WindowHandle window, const std::string &title) override
    {
        ++calls.windowHasTitle;
        return std::any_of(windows.cbegin(), windows.cend(),
                           [&](const Window &w) { return w.handle == window && w.title == title; });
    }
    // Handle 0 never matches, even when a test gives a window that handle.
    std::optional<WindowRect> windowRect(WindowHandle window) const override
    {
        ++calls.windowRect;
        for (const Window &w : windows) {
            if (w.handle == window && window != 0)
                return w.rect;
        }
        return std::nullopt;
    }
    // Only the first window with the handle is moved, and the stored MoveHandler is not called.
    bool moveWindow(WindowHandle window, const WindowRect &rect) override
    {
        for (Window &w : windows) {
            if (w.handle == window) {
                w.rect = rect;
                return true;
            }
        }
        return false;
    }
    void setMoveHandler(MoveHandler moved) override { moveHandler = std::move(moved); }
    Rect screenGeometry() const override { return screen; }
    using DesktopServices::messageBox;
    void messageBox(const std::string &text, const std::string &title) override
    {
        boxes.emplace_back(text, title);
    }
    // Any window of the fake desktop counts as the program's own.
    bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                     std::uintptr_t lParam) override
    {
        // A handle absent from windows is refused and nothing is recorded.
        if (!std::any_of(windows.cbegin(), windows.cend(),
                         [window](const Window &w) { return w.handle == window; }))
            return false;
        posted.push_back({window, message, wParam, lParam});
        return true;
    }
    void setMessageHandler(MessageHandler handler) override { messageHandler = std::move(handler); }
    void setMouseHook(MouseHook hook) override
    {
        mouseHook = std::move(hook);
        // mouseHooksSet counts every call, so a test can see how often a hook was installed.
        ++mouseHooksSet;
    }
    bool openDocument(const std::string &path) override
    {
        openedDocuments.push_back(path);
        // The path is recorded whether or not documentsOpen lets the call report success.
        return documentsOpen;
    }

    // How often the services that ask the window system were called.
    struct Calls {
        int findWindow = 0;
        int windowHasTitle = 0;
        int windowRect = 0;
        int total() const { return findWindow + windowHasTitle + windowRect; }
    };
    mutable Calls calls;

    MessageHandler messageHandler;
    MoveHandler moveHandler;
    MouseHook mouseHook;
    int mouseHooksSet = 0;
    std::vector<std::string> openedDocuments;
    bool documentsOpen = true;

private:
    // Returns a copy, so the const queries cannot change the stored window.
    Window find(WindowHandle handle) const
    {
        for (const Window &w : windows) {
            if (w.handle == handle)
                return w;
        }
        return {};
    }
};

} // namespace dialora::test
