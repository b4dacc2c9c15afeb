// The meter as a user runs it: the real program with a settings file, beside the stand-in
// host on a private Xvfb under openbox, looked at through screenshots.

#include "MeterDesktop.h"
#include "DesktopSession.h"
#include "XcbEvents.h"
#include "platform/DesktopServices.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QtMath>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dialora {
namespace {

using test::describe;
using test::waitUntil;
using namespace std::chrono_literals;

// The dial's centre and the needle's reach in gauge pixels, at the design size.
constexpr QPointF kDialCentre(132, 285);

class MeterDesktopTest : public test::HostAndMeterTest
{
protected:
    // A settings file that points the meter at the host and places it at `offset` from the
    // host (host minus meter), by default right of the host.
    void writeSettings(const QByteArray &more = {}, QPoint offset = {-500, 0})
    {
        ASSERT_TRUE(test::writeMeterSettings(settingsFile, port, offset, more));
    }

    std::optional<QRect> meterFrame() const { return test::meterFrame(session); }

    // The meter window as it is on the screen now.
    QImage grabMeter()
    {
        const auto frame = meterFrame();
        if (!frame)
            return {};
        const QString shot = appData.filePath(QStringLiteral("screen.png"));
        if (!session
                 .runTool(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), shot})
                 .succeeded())
            return {};
        return QImage(shot).copy(*frame);
    }

    // A line to the host's control input, and its acknowledgement.
    bool controlHost(const QByteArray &line) { return test::sendControl(*host, line); }

    QString readSettings() const
    {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// How many points of the needle's ray at `angle` (degrees clockwise from 3 o'clock) show the
// red of the level needle, out of the 11 points sampled between radius 190 and 240: inside
// the bands and ticks, which start at radius 247.
int redPointsOnRay(const QImage &gauge, double angle)
{
    int red = 0;
    for (int radius = 190; radius <= 240; radius += 5) {
        const QPointF point = kDialCentre
            + radius * QPointF(qCos(qDegreesToRadians(angle)), qSin(qDegreesToRadians(angle)));
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            const QColor c = gauge.pixelColor(int(point.x()) + dx, int(point.y()));
            found = c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
        red += found ? 1 : 0;
    }
    return red;
}

TEST_F(MeterDesktopTest, LevelNeedleStandsAtTheHostsLevelAndTheFrequencyIsShown)
{
    startHostWindow({100, 100},
                    {QStringLiteral("--level"), QStringLiteral("-73.0"),
                     QStringLiteral("--frequency"), QStringLiteral("7074000")});
    writeSettings();
    startMeterWindow();

    // -73 dBm is scale unit 55 of 114 on an arc from 245 degrees sweeping 50.
    const double levelAngle = 245.0 + 55.0 / 114.0 * 50.0;
    QImage gauge;
    int redPoints = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            gauge = grabMeter();
            redPoints = gauge.isNull() ? -1 : redPointsOnRay(gauge, levelAngle);
            return redPoints >= 11;
        },
        20s))
        << "the level needle never reached the host's level: " << redPoints
        << " red points, meter at " << describe(meterFrame());
    EXPECT_EQ(redPointsOnRay(gauge, 245.0 + 20.0 / 114.0 * 50.0), 0);
    EXPECT_EQ(redPointsOnRay(gauge, 245.0 + 90.0 / 114.0 * 50.0), 0);

    // The frequency line follows the host's tuning.
    const QRect frequencyLine(30, 70, 204, 17);
    const QImage before = gauge.copy(frequencyLine);
    ASSERT_TRUE(controlHost("frequency 14074000"));
    EXPECT_TRUE(waitUntil([&] {
        const QImage now = grabMeter();
        return !now.isNull() && now.copy(frequencyLine) != before;
    })) << "the frequency line did not change";
}

TEST_F(MeterDesktopTest, SettingsFromTheFileAreUsedAndSavedWhenTheHostWindowCloses)
{
    startHostWindow();
    writeSettings("[Needles]\nTickReadFromRgx=0x1E\n[Form]\nXfactor=5\nWindowLocked=1\n"
                  "; the user's own notes\n[Mine]\nkeep=this\n[Qrg]\nQrgOffset=100\n");
    startMeterWindow();
    // Five size steps: the gauge grows from 105 to 110 pixels high and keeps its ratio.
    EXPECT_TRUE(waitUntil([&] {
        const auto frame = meterFrame();
        return frame && frame->size() == QSize(275, 109) && frame->topLeft() == QPoint(600, 100);
    }));

    ASSERT_TRUE(controlHost("close-window"));
    ASSERT_TRUE(meter->waitForFinished(10000)) << "the meter stayed open without the host";
    EXPECT_EQ(meter->exitCode(), 0);

    const QString saved = readSettings();
    for (const char *line : {"Idx=1", "TickReadFromRgx=30", "Xfactor=5", "Height=110",
                             "WindowLocked=1", "QrgOffset=100", "IpAddress=127.0.0.1", "keep=this",
                             "; the user's own notes", "RGX_SM_offset_X=-500"}) {
        EXPECT_TRUE(saved.contains(QString::fromLatin1(line))) << line << "\n"
                                                               << saved.toStdString();
    }
    EXPECT_TRUE(saved.contains(QStringLiteral("IpPort=%1").arg(port)));
}

// The meter beside the host, by default locked and right of it: host frame at (100, 100),
// meter at (600, 100). Other placements set the members before SetUp runs.
class LockedMeterTest : public MeterDesktopTest
{
protected:
    void SetUp() override
    {
        MeterDesktopTest::SetUp();
        startHostWindow(hostStart);
        prepareDesktop();
        if (HasFatalFailure())
            return;
        writeSettings(locked ? "[Form]\nWindowLocked=1\n" : "",
                      storedOffset.value_or(hostStart - meterStart));
        startMeterWindow();
        ASSERT_TRUE(waitUntil([&] { return meterAt(meterStart); }))
            << "meter at " << describe(meterFrame()) << ", host at "
            << describe(session.outerFrameGeometry(hostWindow)) << ", meter "
            << (meter->state() == QProcess::NotRunning
                    ? "ended with " + std::to_string(meter->exitCode())
                    : std::string("running"))
            << ".";
        waitUntilLinked(*host);
    }

    // What a case changes on the desktop once the host runs, before the meter starts.
    virtual void prepareDesktop() { }

    bool meterAt(QPoint topLeft) const
    {
        const auto frame = meterFrame();
        return frame && frame->topLeft() == topLeft;
    }
    // The meter's windows on the screen: its own and, while it is open, its menu.
    qsizetype visibleWindowsOfMeter() const
    {
        return test::visibleWindowsOf(session, meter->processId()).size();
    }

    bool hostAt(QPoint topLeft) const
    {
        const auto frame = session.outerFrameGeometry(hostWindow);
        return frame && frame->topLeft() == topLeft;
    }

    void dragMouse(QPoint from, QPoint by) { ASSERT_TRUE(test::dragPointer(session, from, by)); }

    bool locked = true;
    QPoint hostStart{100, 100};
    QPoint meterStart{600, 100};
    // The offset to store when the screen's edges keep the meter from where it would put it.
    std::optional<QPoint> storedOffset;
};

class UnlockedMeterTest : public LockedMeterTest
{
protected:
    UnlockedMeterTest() { locked = false; }
};

// A locked meter left of the host, so that following the host leftwards meets the edge.
class MeterLeftOfHostTest : public LockedMeterTest
{
protected:
    MeterLeftOfHostTest()
    {
        hostStart = {400, 100};
        meterStart = {100, 100};
    }
};

TEST_F(LockedMeterTest, MeterFollowsTheHostsTitleBarDragAndKeepsItsDistance)
{
    dragMouse({300, 110}, {60, 40});
    EXPECT_TRUE(waitUntil([&] { return hostAt({160, 140}); })) << "the host was not dragged";
    EXPECT_TRUE(waitUntil([&] { return meterAt({660, 140}); })) << "the meter did not follow";
    EXPECT_EQ(savedOffset(), QPoint(-500, 0));
}

TEST_F(LockedMeterTest, HorizontalHostDragMovesOnlyTheOffset)
{
    dragMouse({300, 110}, {60, 0});
    EXPECT_TRUE(waitUntil([&] { return hostAt({160, 100}); }));
    EXPECT_TRUE(meterAt({600, 100}));
    EXPECT_EQ(savedOffset(), QPoint(-440, 0));
}

TEST_F(LockedMeterTest, GaugeDragCarriesTheHost)
{
    dragMouse({650, 150}, {30, -10});
    EXPECT_TRUE(waitUntil([&] { return meterAt({630, 90}); })) << "the meter was not dragged";
    EXPECT_TRUE(waitUntil([&] { return hostAt({130, 90}); })) << "the host was not carried";
    EXPECT_EQ(savedOffset(), QPoint(-500, 0));
}

TEST_F(LockedMeterTest, RightClickOpensTheMenuAndDragsNothing)
{
    const qsizetype before = visibleWindowsOfMeter();
    session.xdotool({QStringLiteral("mousemove"), QStringLiteral("650"), QStringLiteral("150")});
    session.xdotool({QStringLiteral("click"), QStringLiteral("3")});
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOfMeter() > before; })) << "no menu";
    EXPECT_TRUE(meterAt({600, 100}));
    EXPECT_TRUE(hostAt({100, 100}));
}

TEST_F(MeterLeftOfHostTest, FollowingStopsAtTheLeftEdge)
{
    dragMouse({600, 110}, {-200, 20});
    EXPECT_TRUE(waitUntil([&] { return hostAt({200, 120}); })) << "the host was not dragged";
    EXPECT_TRUE(waitUntil([&] { return meterAt({0, 120}); })) << "the meter left the screen";
    EXPECT_EQ(savedOffset(), QPoint(200, 0));
}

TEST_F(UnlockedMeterTest, HostDragMovesNothingElse)
{
    dragMouse({300, 110}, {60, 40});
    EXPECT_TRUE(waitUntil([&] { return hostAt({160, 140}); })) << "the host was not dragged";
    EXPECT_TRUE(meterAt({600, 100}));
    EXPECT_EQ(savedOffset(), QPoint(-500, 0)) << "a press while unlocked records nothing";
}

TEST_F(UnlockedMeterTest, GaugeDragMovesTheMeterAlone)
{
    dragMouse({650, 150}, {30, -10});
    EXPECT_TRUE(waitUntil([&] { return meterAt({630, 90}); })) << "the meter was not dragged";
    EXPECT_TRUE(hostAt({100, 100}));
    EXPECT_EQ(savedOffset(), QPoint(-530, 10));
}

// The host's window is minimised when the meter starts: it is the host's window all the same.
class MinimizedHostTest : public LockedMeterTest
{
protected:
    void prepareDesktop() override
    {
        ASSERT_TRUE(session
                        .xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                  QString::number(hostWindow)})
                        .succeeded());
        ASSERT_TRUE(waitUntil([&] { return hostWindowState() == QStringLiteral("Iconic"); }))
            << hostWindowState().toStdString();
        // openbox shrinks the frame away over a few steps after the state has changed, and
        // hides it and puts it back in place only at their end: the meter must not start
        // while the frame is on its way.
        ASSERT_TRUE(waitUntil([&] {
            return !session.outerFrameViewable(hostWindow) && hostAt(hostStart);
        })) << describe(session.outerFrameGeometry(hostWindow));
    }

    // "Normal" or "Iconic" while a window manager looks after the window.
    QString hostWindowState() const
    {
        static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
        return state
            .match(session
                       .runTool(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), QString::number(hostWindow),
                                 QStringLiteral("WM_STATE")})
                       .output)
            .captured(1);
    }
};

TEST_F(MinimizedHostTest, MeterStartsBesideItFollowsItOnceRestoredAndClosesWithIt)
{
    ASSERT_TRUE(session
                    .xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                              QString::number(hostWindow)})
                    .succeeded());
    ASSERT_TRUE(waitUntil([&] { return hostWindowState() == QStringLiteral("Normal"); }));
    // Restoring grows the frame back in steps: the drag starts on its title bar once it stands.
    ASSERT_TRUE(waitUntil([&] { return hostAt(hostStart); }))
        << describe(session.outerFrameGeometry(hostWindow));

    dragMouse({300, 110}, {60, 40});
    EXPECT_TRUE(waitUntil([&] { return hostAt({160, 140}); })) << "the host was not dragged";
    EXPECT_TRUE(waitUntil([&] { return meterAt({660, 140}); })) << "the meter did not follow";
    EXPECT_EQ(savedOffset(), QPoint(-500, 0));
    EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(meter->exitCode(), 0);
}

// Two monitors over the 1280 x 1024 display: the primary one, 800 x 600 at the origin, and
// 480 x 480 right of it. The stored offset would put the meter at (850, 496), on neither.
class TwoMonitorsTest : public LockedMeterTest
{
protected:
    TwoMonitorsTest()
    {
        hostStart = {350, 100};
        storedOffset = QPoint(-500, -396);
        meterStart = {800 - 263, 600 - 104};
    }

    void prepareDesktop() override
    {
        const QList<QStringList> layout = {
            {QStringLiteral("--setmonitor"), QStringLiteral("A"), QStringLiteral("800/0x600/0+0+0"),
             QStringLiteral("screen")},
            {QStringLiteral("--setmonitor"), QStringLiteral("B"),
             QStringLiteral("480/0x480/0+800+0"), QStringLiteral("none")},
            {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--primary")}};
        for (const QStringList &arguments : layout) {
            ASSERT_TRUE(session.runTool(QStringLiteral("xrandr"), arguments).succeeded())
                << arguments.join(u' ').toStdString();
        }
        // The window manager may rearrange windows for the new monitors: once it has taken
        // them on, the host must still stand where the offset is measured from.
        ASSERT_TRUE(test::waitForWindowManager(session.display()));
        ASSERT_TRUE(hostAt(hostStart)) << describe(session.outerFrameGeometry(hostWindow));
    }
};

TEST_F(TwoMonitorsTest, MeterStaysOnThePrimaryMonitorWhenPlacedAndWhenFollowing)
{
    // SetUp has seen the meter flush with the primary monitor's right and bottom edges.
    dragMouse({550, 110}, {60, -40});
    EXPECT_TRUE(waitUntil([&] { return hostAt({410, 60}); })) << "the host was not dragged";
    EXPECT_TRUE(waitUntil([&] {
        return meterAt({537, 456});
    })) << "meter at "
        << describe(meterFrame());
    EXPECT_EQ(savedOffset(), QPoint(410 - 537, 60 - 456));
}

TEST_F(LockedMeterTest, MeterStaysOnTop)
{
    const QString state =
        session
            .runTool(QStringLiteral("xprop"),
                     {QStringLiteral("-id"),
                      QString::number(session.waitForWindow(QStringLiteral("Dialora_Rx1"), 1s)),
                      QStringLiteral("_NET_WM_STATE")})
            .output;
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
}

// Drags whose motion comes within milliseconds of the press, sooner than the meter can look:
// the press must still be handled before the motion after it, with the pointer where it was
// pressed. (The window manager needs those few milliseconds to take on a title-bar drag.)
// Each case repeats the drag, as it is a race.
class FastDragTest : public LockedMeterTest
{
protected:
    void fastDrag(QPoint from, QPoint by)
    {
        ASSERT_TRUE(session
                        .xdotool({QStringLiteral("mousemove"), QString::number(from.x()),
                                  QString::number(from.y())})
                        .succeeded());
        // The window manager must know where the pointer is before the press.
        ASSERT_TRUE(test::waitForWindowManager(session.display()));
        QStringList pressAndMove{QStringLiteral("mousedown"), QStringLiteral("1")};
        constexpr int kSteps = 3;
        for (int i = 0; i < kSteps; ++i)
            pressAndMove += {QStringLiteral("sleep"),
                             QStringLiteral("0.005"),
                             QStringLiteral("mousemove_relative"),
                             QStringLiteral("--"),
                             QString::number(by.x() / kSteps),
                             QString::number(by.y() / kSteps)};
        ASSERT_TRUE(session.xdotool(pressAndMove).succeeded());
        // The button is held a while after the motion, as a hand does.
        QThread::msleep(300);
        ASSERT_TRUE(session.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}).succeeded());
    }

    static constexpr int kRounds = 6;
};

// The meter moves exactly as far as the pointer since the press. (Where the window manager
// puts the host is its own affair: under load it may drop a pixel of the first motion.)
TEST_F(FastDragTest, HostTitleBarDragsMoveTheMeterAsFarAsThePointer)
{
    QPoint host = hostStart;
    QPoint meterTopLeft = meterStart;
    for (int round = 0; round < kRounds; ++round) {
        const QPoint by = round % 2 ? QPoint(-60, -30) : QPoint(60, 30);
        fastDrag(host + QPoint(200, 10), by);
        const QPoint before = host;
        ASSERT_TRUE(waitUntil([&] {
            const auto frame = session.outerFrameGeometry(hostWindow);
            host = frame ? frame->topLeft() : before;
            return host.x() != before.x() && host.y() != before.y();
        })) << "round "
            << round << ": the host was not dragged";
        meterTopLeft += by;
        EXPECT_TRUE(waitUntil([&] { return meterAt(meterTopLeft); }))
            << "round " << round << ": meter at " << describe(meterFrame()) << ", host at "
            << describe(session.outerFrameGeometry(hostWindow));
    }
    EXPECT_EQ(savedOffset(), host - meterTopLeft);
}

TEST_F(FastDragTest, GaugeDragsKeepTheOffset)
{
    QPoint meterTopLeft = meterStart;
    for (int round = 0; round < kRounds; ++round) {
        const QPoint by = round % 2 ? QPoint(-30, 15) : QPoint(30, -15);
        fastDrag(meterTopLeft + QPoint(50, 50), by);
        meterTopLeft += by;
        EXPECT_TRUE(waitUntil([&] { return meterAt(meterTopLeft); }))
            << "round " << round << ": meter at " << describe(meterFrame());
        EXPECT_TRUE(waitUntil([&] { return hostAt(meterTopLeft - QPoint(500, 0)); }))
            << "round " << round << ": host at "
            << describe(session.outerFrameGeometry(hostWindow));
    }
    EXPECT_EQ(savedOffset(), QPoint(-500, 0));
}

// Another X client sends the meter's window what looks like the mouse messages it handles,
// also in a flood: nothing moves, the offset stays, and the meter still answers a click.
TEST_F(LockedMeterTest, ForgedFollowMessagesFromAnotherClientMoveNothing)
{
    const quint32 window = session.waitForWindow(QStringLiteral("Dialora_Rx1"), 1s);
    ASSERT_NE(window, 0u);
    xcb_connection_t *connection =
        xcb_connect(session.display().toLocal8Bit().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    const QByteArray name("_DIALORA_POSTED_MESSAGE");
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr),
        &std::free);
    ASSERT_TRUE(atom);
    // Mouse message, then where the pointer is said to be.
    const auto forge = [&](quint32 message, QPoint at) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom->atom;
        const quint32 data[5] = {kFollowMessage, message, quint32(at.x()), 0, quint32(at.y())};
        std::copy(std::begin(data), std::end(data), event.data.data32);
        xcb_send_event(connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
    };
    forge(LeftButtonDown, {650, 150});
    for (int i = 0; i < 20000; ++i)
        forge(MouseMove, {650 + i % 100, 150 + i % 100});
    forge(LeftButtonUp, {750, 250});
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);

    const qsizetype before = visibleWindowsOfMeter();
    session.xdotool({QStringLiteral("mousemove"), QStringLiteral("650"), QStringLiteral("150")});
    session.xdotool({QStringLiteral("click"), QStringLiteral("3")});
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOfMeter() > before; }))
        << "the menu did not open";
    session.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(meterAt(meterStart));
    EXPECT_TRUE(hostAt(hostStart));
    EXPECT_EQ(savedOffset(), QPoint(-500, 0));
}

} // namespace
} // namespace dialora
