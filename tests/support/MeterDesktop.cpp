#include "MeterDesktop.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace dialora::test {

namespace {

// startMeterWindow and meterFrame both find the meter's window by this exact title.
const QString kMeterCaption = QStringLiteral("Dialora_Rx1");

// A null `trouble` means the caller does not want the reason.
void say(QString *trouble, const char *text)
{
    if (trouble)
        *trouble = QString::fromLatin1(text);
}

} // namespace

ListeningHost startListeningHost(DesktopSession &session, const QStringList &arguments)
{
    ListeningHost host;
    // --stdin-control always comes first, so hostStats and sendControl can talk to every host
    // started here.
    host.process = session.startProcess(QStringLiteral(OBRINRGX_PATH),
                                        QStringList{QStringLiteral("--stdin-control")} + arguments);
    if (!host.process) {
        host.error = QStringLiteral("the host did not start");
        return host;
    }
    const auto listening = waitForLine(*host.process, QStringLiteral("listening on"));
    if (!listening)
        host.error = QStringLiteral("the host did not listen");
    else
        host.port = listening->section(u':', -1).toInt();
    return host;
}

// Port 0 lets the host pick one; the window is always 480x300, e.g. topLeft (100,50) gives
// "--geometry 100,50,480,300". Placement is checked on the outer frame, so under a window manager
// the frame, not the client area, must be at topLeft.
StartedHost startHost(DesktopSession &session, QPoint topLeft, const QStringList &more)
{
    const ListeningHost listening = startListeningHost(
        session,
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--geometry"),
                    QStringLiteral("%1,%2,480,300").arg(topLeft.x()).arg(topLeft.y())}
            + more);
    // The window stays 0 until it is found below.
    StartedHost host{listening.process, listening.port, 0, listening.error};
    if (!host.error.isEmpty())
        return host;
    host.window = session.waitForWindow(QStringLiteral("Obrin RGX"));
    // Without a window, this yields false at once without polling.
    const bool placed = host.window && waitUntil([&] {
                            const auto frame = session.outerFrameGeometry(host.window);
                            return frame && frame->topLeft() == topLeft;
                        });
    if (!placed)
        host.error = QStringLiteral("the host's window is not where it was asked");
    return host;
}

QProcess *startMeter(DesktopSession &session)
{
    return session.startProcess(meterPath());
}

QString meterPath()
{
    return QStringLiteral(DIALORA_PATH);
}

// Waits only 1 s for the window; nothing when it does not appear.
std::optional<QRect> meterFrame(const DesktopSession &session)
{
    const quint32 window = session.waitForWindow(kMeterCaption, 1s);
    return window ? session.outerFrameGeometry(window) : std::nullopt;
}

// Lines before the "ok stats" reply are dropped; a missing or unmatched reply gives a
// value-initialised HostStats.
HostStats hostStats(QProcess &host)
{
    host.write("stats\n");
    const auto line = waitForLine(host, QStringLiteral("ok stats"));
    static const QRegularExpression numbers(
        QStringLiteral("connections=(\\d+) requests=(\\d+) flooded=(\\d+)"));
    const QRegularExpressionMatch match = numbers.match(line.value_or(QString()));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toLongLong(),
            match.captured(3).toLongLong()};
}

// xdotool prints one window id per line.
QStringList visibleWindowsOf(const DesktopSession &session, qint64 pid)
{
    return session
        .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid)})
        .output.split(u'\n', Qt::SkipEmptyParts);
}

// The title is escaped and anchored so only an exact title matches; the first id is taken, and no
// match gives 0 because an empty string converts to 0.
quint32 visibleWindowNamed(const DesktopSession &session, const QString &title)
{
    return session
        .xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), u'^' + QRegularExpression::escape(title) + u'$'})
        .output.section(u'\n', 0, 0)
        .toUInt();
}

// The motion is ten equal steps of `by` divided by ten with integer division, so the remainder is
// dropped: by (95,-23) moves 90,-20. The "--" keeps negative steps from being read as options.
bool dragPointer(const DesktopSession &session, QPoint from, QPoint by)
{
    const auto input = [&](const QStringList &arguments) {
        return session.compositorInput(arguments).succeeded();
    };
    if (!input({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())})
        || !input({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    constexpr int kSteps = 10;
    for (int i = 0; i < kSteps; ++i) {
        if (!input({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                    QString::number(by.x() / kSteps), QString::number(by.y() / kSteps)}))
            return false;
        // The pace of the motion, and the hold before the release, are the input.
        QThread::msleep(20);
    }
    QThread::msleep(200);
    return input({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Renders a frame for test messages as "x,y WxH", or "nowhere".
std::string describe(const std::optional<QRect> &frame)
{
    if (!frame)
        return "nowhere";
    return QStringLiteral("%1,%2 %3x%4")
        .arg(frame->x())
        .arg(frame->y())
        .arg(frame->width())
        .arg(frame->height())
        .toStdString();
}

// Closing the host's window is expected to end the meter, which then writes its settings; the
// offset is read back from them. It returns -9999,-9999 when the meter does not end within 10 s,
// and a missing key reads as 0.
QPoint HostAndMeterTest::savedOffset()
{
    sendControl(*host, "close-window");
    if (!meter->waitForFinished(10000))
        return {-9999, -9999};
    QFile file(settingsFile);
    const QString saved =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    const auto value = [&](const QString &key) {
        const QRegularExpression line(key + QStringLiteral("=(-?\\d+)"));
        return line.match(saved).captured(1).toInt();
    };
    return {value(QStringLiteral("RGX_SM_offset_X")), value(QStringLiteral("RGX_SM_offset_Y"))};
}

// Settles only when two successive readings are equal and present, so at least two polls are
// needed; a frame that is gone or keeps moving never settles.
bool waitUntilStill(const std::function<std::optional<QRect>()> &frame,
                    std::chrono::milliseconds timeout)
{
    std::optional<QRect> placed;
    return waitUntil(
        [&] {
            const auto now = frame();
            const bool settled = now && now == placed;
            placed = now;
            return settled;
        },
        timeout);
}

bool waitUntilPlaced(const DesktopSession &session, quint32 window,
                     std::chrono::milliseconds timeout)
{
    return waitUntilStill([&] { return session.outerFrameGeometry(window); }, timeout);
}

// The menu is detected as a new visible window of the meter's process after a right-click at the
// centre of its frame. Input goes through xdotool on the programs' display, not through
// compositorInput.
quint32 openSetupThroughMenu(DesktopSession &session, const QProcess &meter, QString *trouble)
{
    const auto frame = meterFrame(session);
    if (!frame) {
        say(trouble, "the meter's window is gone");
        return 0;
    }
    const qsizetype windowsBefore = visibleWindowsOf(session, meter.processId()).size();
    session.xdotool({QStringLiteral("mousemove"), QString::number(frame->center().x()),
                     QString::number(frame->center().y())});
    session.xdotool({QStringLiteral("click"), QStringLiteral("3")});
    if (!waitUntil(
            [&] { return visibleWindowsOf(session, meter.processId()).size() > windowsBefore; },
            3s)) {
        say(trouble, "no menu");
        return 0;
    }
    session.xdotool({QStringLiteral("key"), QStringLiteral("s")});
    quint32 dialog = 0;
    if (!waitUntil(
            [&] {
                return (dialog = visibleWindowNamed(session, QStringLiteral("Rx1 Setup"))) != 0;
            },
            5s)) {
        say(trouble, "no setup dialog");
        session.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); // the menu
        return 0;
    }
    // Waits for the dialog to stop moving but returns it even when it does not settle.
    waitUntilPlaced(session, dialog);
    return dialog;
}

// APPDATA is set before any program starts so each one inherits this test's folder;
// meterSettingsFile also creates the settings folder.
void HostAndMeterTest::SetUp()
{
    ASSERT_TRUE(session.startError().isEmpty()) << session.startError().toStdString();
    ASSERT_TRUE(appData.isValid());
    // The session hands its own environment on to the programs it starts.
    qputenv("APPDATA", appData.path().toLocal8Bit());
    settingsFile = meterSettingsFile(appData.path());
}

void HostAndMeterTest::startHostWindow(QPoint topLeft, const QStringList &more)
{
    const StartedHost started = startHost(session, topLeft, more);
    // A failed assertion leaves the void function early with host, port and hostWindow unset.
    ASSERT_TRUE(started.error.isEmpty()) << started.error.toStdString();
    host = started.process;
    port = started.port;
    hostWindow = started.window;
}

void HostAndMeterTest::startMeterWindow()
{
    meter = startMeter(session);
    ASSERT_NE(meter, nullptr);
    meterWindow = session.waitForWindow(kMeterCaption);
    ASSERT_NE(meterWindow, 0u) << "the meter shows no window";
}

// Requires exactly one connection, so a meter that opened more than one does not count as linked.
void HostAndMeterTest::waitUntilLinked(QProcess &linkHost)
{
    // A request shows that the meter has taken the connection as open, not only the host.
    ASSERT_TRUE(waitUntil([&] {
        const HostStats stats = hostStats(linkHost);
        return stats.connections == 1 && stats.requests > 0;
    })) << "the meter did not connect";
}

} // namespace dialora::test
