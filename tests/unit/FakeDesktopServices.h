#pragma once

#include "platform/DesktopServices.h"

#include <QPair>

namespace dialora::test {

// A desktop whose processes and windows a test sets up by hand.
class FakeDesktopServices : public DesktopServices
{
public:
    struct Window {
        WindowHandle handle = 0;
        quint32 pid = 0;
        QString title;
        bool visible = true;
        WindowRect rect;
    };

    QList<ProcessEntry> processes;
    QList<Window> windows; // top of the Z order first
    QPoint cursor;
    QSize screen{1280, 1024};
    QList<QPair<QString, QString>> boxes; // text, title
    QList<PostedMessage> posted;

    void addProcess(quint32 pid, const QString &name) { processes.append({pid, {name}}); }
    void addWindow(const Window &window) { windows.append(window); }

    QList<ProcessEntry> processSnapshot() const override { return processes; }
    QList<WindowHandle> topLevelWindows() const override
    {
        QList<WindowHandle> handles;
        for (const Window &w : windows)
            handles.append(w.handle);
        return handles;
    }
    quint32 windowProcessId(WindowHandle window) const override { return find(window).pid; }
    bool isWindowVisible(WindowHandle window) const override { return find(window).visible; }
    QString windowTitle(WindowHandle window) const override { return find(window).title; }
    WindowHandle findWindow(const QString &title) const override
    {
        for (const Window &w : windows) {
            if (w.title == title)
                return w.handle;
        }
        return 0;
    }
    std::optional<WindowRect> windowRect(WindowHandle window) const override
    {
        for (const Window &w : windows) {
            if (w.handle == window && window != 0)
                return w.rect;
        }
        return std::nullopt;
    }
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
    QPoint cursorPos() const override { return cursor; }
    QSize screenSize() const override { return screen; }
    void messageBox(const QString &text, const QString &title) override
    {
        boxes.append({text, title});
    }
    bool postMessage(WindowHandle window, quint32 message, quintptr wParam,
                     quintptr lParam) override
    {
        posted.append({window, message, wParam, lParam});
        return true;
    }
    void setMessageHandler(MessageHandler handler) override { messageHandler = std::move(handler); }
    void setMouseHook(MouseHook hook) override
    {
        mouseHook = std::move(hook);
        ++mouseHooksSet;
    }
    bool openDocument(const QString &path) override
    {
        openedDocuments.append(path);
        return documentsOpen;
    }

    MessageHandler messageHandler;
    MouseHook mouseHook;
    int mouseHooksSet = 0;
    QStringList openedDocuments;
    bool documentsOpen = true;

private:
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
