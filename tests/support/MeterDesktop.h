#pragma once
// Test support for the meter and the stand-in host on a DesktopSession: starting them as a
// user does, the host's counters, and the meter's windows and menu as X sees them.

#include "DesktopSession.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace dialora::test {

// The stand-in host serving on a port, controlled through its standard input.
struct ListeningHost {
    QProcess *process = nullptr;
    int port = 0;
    QString error; // empty when the host listens
};

// Starts the stand-in host (ObrinRGX) with --stdin-control and `arguments`, and waits until it
// listens.
ListeningHost startListeningHost(DesktopSession &session, const QStringList &arguments);

// The stand-in host with its window on the screen, controlled through its standard input.
struct StartedHost {
    QProcess *process = nullptr;
    int port = 0;
    quint32 window = 0;
    QString error; // empty when the host started and its window stands where it was asked
};

// Starts the stand-in host (ObrinRGX) on a free port with its window's outer frame (480x300)
// at `topLeft`, and waits until it stands there: the meter places itself from where the
// host's window is. `more` adds options.
StartedHost startHost(DesktopSession &session, QPoint topLeft = {100, 100},
                      const QStringList &more = {});

// The meter (Dialora) on the session's display; it finds its settings through APPDATA.
QProcess *startMeter(DesktopSession &session);
// The meter's program file.
QString meterPath();

// Where the meter's window (receiver 1) is now, its frame included; nothing when it is not
// there. Looked up by its caption each time: the window the caption first names may still be
// replaced by the one the meter finally shows.
std::optional<QRect> meterFrame(const DesktopSession &session);

// What a stand-in host started with --stdin-control counts; connections is -1 when it did
// not answer.
struct HostStats {
    int connections = -1;
    qint64 requests = 0; // taken since the start
    qint64 flooded = 0;  // bytes the flood modes wrote
};
HostStats hostStats(QProcess &host);

// The windows of process `pid` that are on the screen: the meter's own and, while they are
// open, its menu, dialog and message boxes.
QStringList visibleWindowsOf(const DesktopSession &session, qint64 pid);

// The first window on the screen titled exactly `title`; 0 when there is none.
quint32 visibleWindowNamed(const DesktopSession &session, const QString &title);

// A left-button drag with real pointer motion from `from` by `by`, in ten steps at the pace
// of a hand, through the desktop's own input (DesktopSession::compositorInput); false when
// the input could not be given.
bool dragPointer(const DesktopSession &session, QPoint from, QPoint by);

// A frame as "x,y wxh", or "nowhere", for a test's messages.
std::string describe(const std::optional<QRect> &frame);

// Waits until `frame` stands still between two looks, so a window manager has placed it.
bool waitUntilStill(const std::function<std::optional<QRect>()> &frame,
                    std::chrono::milliseconds timeout = 2s);
// Waits until the window manager has placed `window`.
bool waitUntilPlaced(const DesktopSession &session, quint32 window,
                     std::chrono::milliseconds timeout = 2s);

// Right-click on the meter's window, then "&Setup" by its key, as a user does. The setup
// dialog of receiver 1 once the window manager has placed it, or 0 with `trouble` saying what
// went wrong (the menu is closed again then).
quint32 openSetupThroughMenu(DesktopSession &session, const QProcess &meter,
                             QString *trouble = nullptr);

// A desktop under openbox with a settings folder of its own (APPDATA), for tests that start
// the stand-in host and the meter on it.
class HostAndMeterTest : public ::testing::Test
{
protected:
    explicit HostAndMeterTest(
        DesktopSession::WindowManager windowManager = DesktopSession::WindowManager::Openbox)
        : session(windowManager)
    {
    }
    void SetUp() override;

    // Starts the stand-in host as startHost() does, as `host`.
    void startHostWindow(QPoint topLeft = {100, 100}, const QStringList &more = {});
    // Starts the meter, as `meter`, and waits for its window.
    void startMeterWindow();
    // Waits until the meter has connected to a fresh `linkHost` and asked it: the meter watches
    // the host's window and the mouse only while it is linked.
    void waitUntilLinked(QProcess &linkHost);
    // Closes the meter through the host's window going away, and returns the offset to the
    // host's window (host minus meter) that it saved.
    QPoint savedOffset();

    DesktopSession session;
    QTemporaryDir appData;
    QString settingsFile;
    QProcess *host = nullptr;
    int port = 0;
    quint32 hostWindow = 0;
    QProcess *meter = nullptr;
    quint32 meterWindow = 0;
};

} // namespace dialora::test
