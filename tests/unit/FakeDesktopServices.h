/*
 * A DesktopServices whose processes, windows (topmost first) and screen are public lists and
 * fields that a test fills in directly. Queries read these lists. Window moves write back into
 * them, and message boxes, posted messages and opened documents are recorded for the test to
 * check. The message, move and mouse handlers are only stored, so a test calls them itself.
 * `calls` counts the window-system queries so a test can assert how often they were made.
 */
#pragma once

#include "platform/DesktopServices.h"

#include <QPair>

#include <algorithm>

namespace dialora::test {

// A desktop whose processes and windows a test sets up by hand.
class FakeDesktopServices : public DesktopServices
{
public:
    // A window left at its defaults has handle 0 and is visible.
    struct Window {
        WindowHandle handle = 0;
        quint32 pid = 0;
        QString title;
        bool visible = true;
        WindowRect rect;
    };

    QList<ProcessEntry> processes;
    quint32 ownPid = 0;                   // none of the processes unless a test says so
    QList<Window> windows;                // top of the Z order first
    QRect screen{0, 0, 1280, 1024};       // the primary monitor
    QList<QPair<QString, QString>> boxes; // text, title
    QList<PostedMessage> posted;

    void addProcess(quint32 pid, const QString &name, quint64 startTime = 0)
    {
        processes.append({pid, {name}, startTime});
    }
    void addWindow(const Window &window) { windows.append(window); }

    QList<ProcessEntry> processSnapshot() const override { return processes; }
    quint32 currentProcessId() const override { return ownPid; }
    // Keeps the list order, so handles come out topmost first.
    QList<WindowHandle> topLevelWindows() const override
    {
        QList<WindowHandle> handles;
        for (const Window &w : windows)
            handles.append(w.handle);
        return handles;
    }
    // An unknown handle gets find's default Window, which means pid 0, an empty title and visible
    // true.
    quint32 windowProcessId(WindowHandle window) const override { return find(window).pid; }
    bool isWindowVisible(WindowHandle window) const override { return find(window).visible; }
    QString windowTitle(WindowHandle window) const override { return find(window).title; }
    WindowHandle findWindow(const QString &title) const override
    {
        // `calls` is mutable so these const overrides can count.
        ++calls.findWindow;
        for (const Window &w : windows) {
            // The first exact title match, the topmost one, wins. The result is 0 when no window
            // matches.
            if (w.title == title)
                return w.handle;
        }
        return 0;
    }
    bool windowHasTitle(WindowHandle window, const QString &title) override
    {
        ++calls.windowHasTitle;
        // True only while a window with this handle still carries this title. A retitled window
        // gives false, and so does a window replaced under a new handle.
        return std::any_of(windows.cbegin(), windows.cend(),
                           [&](const Window &w) { return w.handle == window && w.title == title; });
    }
    std::optional<WindowRect> windowRect(WindowHandle window) const override
    {
        ++calls.windowRect;
        for (const Window &w : windows) {
            // Handle 0 never gets a rect, even if a window in the list has handle 0.
            if (w.handle == window && window != 0)
                return w.rect;
        }
        return std::nullopt;
    }
    bool moveWindow(WindowHandle window, const WindowRect &rect) override
    {
        // Updates the first window with the handle and does no clamping to the screen. An unknown
        // handle returns false.
        for (Window &w : windows) {
            if (w.handle == window) {
                w.rect = rect;
                return true;
            }
        }
        return false;
    }
    void setMoveHandler(MoveHandler moved) override { moveHandler = std::move(moved); }
    QRect screenGeometry() const override { return screen; }
    void messageBox(const QString &text, const QString &title) override
    {
        boxes.append({text, title});
    }
    // Any window of the fake desktop counts as the program's own.
    bool postMessage(WindowHandle window, quint32 message, quintptr wParam,
                     quintptr lParam) override
    {
        // Posting to a handle not in `windows` fails and records nothing.
        if (!std::any_of(windows.cbegin(), windows.cend(),
                         [window](const Window &w) { return w.handle == window; }))
            return false;
        posted.append({window, message, wParam, lParam});
        return true;
    }
    void setMessageHandler(MessageHandler handler) override { messageHandler = std::move(handler); }
    void setMouseHook(MouseHook hook) override
    {
        mouseHook = std::move(hook);
        // Counts installs, so a test can check that the hook was set only once.
        ++mouseHooksSet;
    }
    bool openDocument(const QString &path) override
    {
        openedDocuments.append(path);
        // The path is recorded whether or not `documentsOpen` reports success.
        return documentsOpen;
    }

    // How often the services that ask the window system were called.
    struct Calls {
        int findWindow = 0;
        int windowHasTitle = 0;
        int windowRect = 0;
        // Sums the three query counters. Other calls are not counted.
        int total() const { return findWindow + windowHasTitle + windowRect; }
    };
    mutable Calls calls;

    MessageHandler messageHandler;
    MoveHandler moveHandler;
    MouseHook mouseHook;
    int mouseHooksSet = 0;
    QStringList openedDocuments;
    bool documentsOpen = true;

private:
    // Linear search that returns a copy, or a default Window when the handle is unknown.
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
