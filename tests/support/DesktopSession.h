#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace dialora::test {

using namespace std::chrono_literals;

// What a command-line tool did when run to its end.
struct ToolResult {
    int exitCode = -1; // -1 when it could not be started or did not end in time
    QString output;    // its standard output

    bool succeeded() const { return exitCode == 0; }
};

// A desktop of its own for a test: an Xvfb on a display number it picks itself (so tests can
// run side by side), optionally with openbox, and the programs the test starts on it. At the
// end it ends exactly the processes it started, programs first, the display last.
//
// With Mutter, the desktop is a Wayland one: Mutter runs as a compositor nested in the Xvfb,
// showing its 1024x768 screen at the Xvfb's top-left corner, and the programs run on its
// XWayland display. Input for the compositor goes to the Xvfb (compositorInput).
class DesktopSession
{
public:
    enum class WindowManager { None, Openbox, Mutter };

    // Whether the programs a desktop with `windowManager` needs are installed.
    static bool canRun(WindowManager windowManager);

    explicit DesktopSession(WindowManager windowManager = WindowManager::None);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Empty when the display (and the window manager asked for) runs; otherwise what failed.
    QString startError() const { return m_startError; }
    // The display the programs run on, such as ":3".
    QString display() const { return m_display; }
    // The system environment with DISPLAY (and XAUTHORITY, where the display asks for it) set
    // to this display and Qt on xcb.
    QProcessEnvironment environment() const;

    // Starts `program` on this display. Its standard output is read through the returned
    // process (see waitForLine); its standard error goes to the test's. The session owns the
    // process. Returns nullptr when it cannot be started.
    QProcess *startProcess(const QString &program, const QStringList &arguments = {});
    // Ends a process started by this session and waits until it is gone; its output stays
    // readable.
    void stopProcess(QProcess *process);

    // Kills the X server under the programs, as a crash or a logout that ends it first does,
    // and waits until it is gone.
    void killDisplay();

    // Runs a tool on this display to its end.
    ToolResult runTool(const QString &program, const QStringList &arguments,
                       std::chrono::milliseconds timeout = 10s) const;
    ToolResult xdotool(const QStringList &arguments) const;
    // xdotool's input where the window manager or compositor reads it: real pointer and keys
    // of the desktop. Without a compositor, that is the display the programs run on.
    ToolResult compositorInput(const QStringList &xdotoolArguments) const;

    // The first window whose title is exactly `title`, once it exists; 0 after `timeout`.
    quint32 waitForWindow(const QString &title, std::chrono::milliseconds timeout = 10s) const;

    // The rectangle the X server gives the window's outermost ancestor below the root, borders
    // included: under a window manager its frame, otherwise the window itself. Taken from
    // xwininfo, so it does not depend on the code under test. Nothing when the window is gone.
    std::optional<QRect> outerFrameGeometry(quint32 window) const;
    // Whether that outermost ancestor is shown: false once a window manager has hidden the
    // frame of a minimised window, and when the window is gone.
    bool outerFrameViewable(quint32 window) const;

private:
    std::unique_ptr<QProcess> launch(const QString &program, const QStringList &arguments,
                                     const QProcessEnvironment &environment,
                                     QProcess::ProcessChannelMode channelMode) const;
    void startDisplay();
    void startOpenbox();
    void startMutter();
    bool waitForXwaylandDisplay();
    std::optional<quint32> parentWindow(quint32 window) const;
    std::optional<quint32> outermostAncestor(quint32 window) const;
    // xwininfo's report on the outermost ancestor; not succeeded when the window is gone.
    ToolResult outerFrameInfo(quint32 window) const;

    QString m_startError;
    QString m_display;
    QString m_xvfbDisplay;
    QString m_xauthority;
    QTemporaryDir m_windowManagerHome;
    std::unique_ptr<QProcess> m_xvfb;
    // openbox, or the session bus that runs Mutter (and Mutter its XWayland) in a process
    // group of its own.
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// Names the window manager in test names and messages.
inline void PrintTo(DesktopSession::WindowManager windowManager, std::ostream *stream)
{
    switch (windowManager) {
    case DesktopSession::WindowManager::None:
        *stream << "no window manager";
        break;
    case DesktopSession::WindowManager::Openbox:
        *stream << "openbox";
        break;
    case DesktopSession::WindowManager::Mutter:
        *stream << "Mutter on Wayland";
        break;
    }
}

// Reads the process's standard output up to the first line starting with `prefix` and
// returns that line without its line break; nothing when the process ends or `timeout`
// passes first. Lines before it are dropped.
std::optional<QString> waitForLine(QProcess &process, const QString &prefix,
                                   std::chrono::milliseconds timeout = 10s);

// Asks `condition` every few milliseconds until it holds; false when `timeout` passes first.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = 10s);

// Writes a control line to a stand-in host started with --stdin-control; true when the host
// acknowledged it ("ok LINE").
bool sendControl(QProcess &host, const QByteArray &line);

// The settings file of the meter's first receiver under the APPDATA folder `appData`, with its
// folder made.
QString meterSettingsFile(const QString &appData);

// Writes a settings file that points the meter at the stand-in host on 127.0.0.1:`port` and
// places it at `offset` from the host's window (host minus meter); `more` follows as it is.
bool writeMeterSettings(const QString &file, int port, QPoint offset, const QByteArray &more = {});

} // namespace dialora::test
