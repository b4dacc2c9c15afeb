// A minute of a misbehaving host against the real meter on a real desktop. The host's link
// cycles through every fault mode, drops and resets its connections and is killed and
// restarted; after each lost link the test opens it again the way a user does, through the
// setup dialog's save. The meter must keep running, must not grow, and must poll at its full
// rate again within two seconds once the faults stop.

#include "DesktopSession.h"
#include "MeterDesktop.h"
#include "XcbEvents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using test::waitUntil;
using namespace std::chrono_literals;

constexpr auto kFaultPhase = 60s;
// Where "Save & Exit" sits in the setup dialog, in the dialog's own coordinates.
constexpr QPoint kSaveButton(319, 164);

// Resident memory of a process in KiB; 0 when it cannot be read.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

class FaultRunTest : public test::HostAndMeterTest
{
protected:
    void SetUp() override
    {
        HostAndMeterTest::SetUp();
        // The host the user sees (`host`). The meter finds its process and window at start-up
        // and closes when the window goes; it is never faulted. Started first, so that it is
        // the first host process in the process list.
        ASSERT_NO_FATAL_FAILURE(startHostWindow());

        // The host's link, in a process of its own so that it can be killed and restarted
        // without taking the window along.
        ASSERT_NO_FATAL_FAILURE(startLinkHost(0));
        ASSERT_NO_FATAL_FAILURE(writeSettings());
        ASSERT_NO_FATAL_FAILURE(startMeterWindow());
        waitUntilLinked(*linkHost);
    }

    void startLinkHost(int onPort)
    {
        const test::ListeningHost started = test::startListeningHost(
            session,
            {QStringLiteral("--headless"), QStringLiteral("--port"), QString::number(onPort)});
        ASSERT_TRUE(started.error.isEmpty())
            << started.error.toStdString() << " (port " << onPort << ")";
        linkHost = started.process;
        linkPort = started.port;
    }

    // A needle interval no longer than the read interval: opening the setup dialog would
    // otherwise raise the read interval to the needle interval and halve the poll rate.
    void writeSettings()
    {
        ASSERT_TRUE(
            test::writeMeterSettings(settingsFile, linkPort, {-500, 0},
                                     "[Needles]\nTickReadFromRgx=20\nTickRefreshNeedle=20\n"));
    }

    // A command to the link host, or to `host`; true when it acknowledged it.
    bool controlLink(const QByteArray &line, QProcess *host = nullptr)
    {
        return test::sendControl(host ? *host : *linkHost, line);
    }

    test::HostStats linkStats() { return test::hostStats(*linkHost); }

    // Requests per second the link host takes over `duration`.
    double requestRate(std::chrono::milliseconds duration)
    {
        const qint64 before = linkStats().requests;
        // The span measured over: a fixed time by its nature.
        QThread::msleep(duration.count());
        return (linkStats().requests - before) * 1000.0 / duration.count();
    }

    bool meterRunning() const { return meter->state() == QProcess::Running; }

    qint64 meterPid() const { return meter->processId(); }

    // A bad value from the host opens the meter's error box, titled with the program's
    // name; the user dismisses it.
    void dismissErrorBoxes()
    {
        for (const QString &window : test::visibleWindowsOf(session, meterPid())) {
            const QString title =
                session.xdotool({QStringLiteral("getwindowname"), window}).output.trimmed();
            if (title != QLatin1String("Dialora"))
                continue;
            ++errorBoxes;
            session.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window,
                             QStringLiteral("Return")});
        }
    }

    // Milliseconds from a right click on the meter until its menu is mapped, as the X server
    // sees it: the click is made through XTest and the menu's map is watched on the root
    // window, so no tool's start-up is counted. -1 when no menu came within three seconds.
    // The menu is closed again.
    qint64 menuOpeningMs()
    {
        const auto frame = test::meterFrame(session);
        if (!frame)
            return -1;
        test::XcbConnection connection(session.display());
        if (!connection.isValid())
            return -1;
        xcb_connection_t *c = connection.get();
        const xcb_window_t root = connection.root();
        connection.watch(root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                            qint16(frame->center().x()), qint16(frame->center().y()), 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
        QElapsedTimer clock;
        clock.start();
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 3, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 3, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        const QDeadlineTimer deadline(3s);
        qint64 elapsed = -1;
        while (elapsed < 0) {
            const test::XcbEvent event = connection.nextEvent(deadline);
            if (!event)
                break;
            if (test::eventType(*event) == XCB_MAP_NOTIFY
                && reinterpret_cast<xcb_map_notify_event_t *>(event.get())->override_redirect)
                elapsed = clock.elapsed();
        }
        session.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        return elapsed;
    }

    // "Save & Exit" in a dialog the window manager has placed.
    void clickSave(quint32 dialog)
    {
        session.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                         QString::number(dialog), QString::number(kSaveButton.x()),
                         QString::number(kSaveButton.y())});
        session.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // What a user does after the link was lost: right-click the meter, "Setup", "Save & Exit".
    // True when the meter is linked again; otherwise `reopenTrouble` says what went wrong.
    bool reopenLinkThroughSetup()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            dismissErrorBoxes();
            // The dialog lives hidden between openings, so its title alone does not say
            // that it shows.
            quint32 dialog = test::visibleWindowNamed(session, QStringLiteral("Rx1 Setup"));
            if (!dialog)
                dialog = test::openSetupThroughMenu(session, *meter, &reopenTrouble);
            if (!dialog)
                continue;
            clickSave(dialog);
            if (waitUntil([&] { return linkStats().connections == 1; }, 5s)) {
                ++reopens;
                return true;
            }
            reopenTrouble = QStringLiteral("no connection after Save");
        }
        return false;
    }

    void waitForLinkLoss()
    {
        ASSERT_TRUE(waitUntil([&] { return linkStats().connections == 0; }, 5s))
            << "the connection was not ended";
    }

    void restartLinkHost(bool hard)
    {
        if (hard) {
            linkHost->kill();
        } else {
            ASSERT_TRUE(controlLink("quit"));
        }
        ASSERT_TRUE(linkHost->waitForFinished(5000));
        ASSERT_NO_FATAL_FAILURE(startLinkHost(linkPort));
    }

    // Runs a fault mode on the live connection for a while.
    void holdFault(const QByteArray &mode, std::chrono::milliseconds duration)
    {
        ASSERT_TRUE(controlLink("fault " + mode));
        // How long the fault lasts is the input under test.
        QThread::msleep(duration.count());
        ASSERT_TRUE(controlLink("fault none"));
    }

    QProcess *linkHost = nullptr;
    int linkPort = 0;
    int reopens = 0;
    int errorBoxes = 0;
    QString reopenTrouble;
};

TEST_F(FaultRunTest, MeterSurvivesAMinuteOfFaultsAndRecoversAtOnce)
{
    const double fullRate = requestRate(2s);
    ASSERT_GT(fullRate, 20.0) << "the meter does not poll";

    // Each step leaves the link connected, opening it again where the step ends it.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"split", [&] { holdFault("split", 4s); }},
        {"coalesced", [&] { holdFault("coalesced", 4s); }},
        {"garbage", [&] { holdFault("garbage", 4s); }},
        {"slow",
         [&] {
             ASSERT_TRUE(controlLink("delay 150"));
             holdFault("slow", 4s);
         }},
        {"silent", [&] { holdFault("silent", 3s); }},
        {"drop",
         [&] {
             ASSERT_TRUE(controlLink("drop-after 25"));
             ASSERT_TRUE(controlLink("fault drop"));
             waitForLinkLoss();
             ASSERT_TRUE(controlLink("fault none"));
         }},
        {"reset",
         [&] {
             ASSERT_TRUE(controlLink("reset-connections"));
             waitForLinkLoss();
         }},
        {"killed host", [&] { restartLinkHost(true); }},
        {"host restart", [&] { restartLinkHost(false); }},
    };

    std::vector<qint64> memory;
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; clock.elapsed() < std::chrono::milliseconds(kFaultPhase).count(); ++i) {
        const auto &[name, run] = steps[i % steps.size()];
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(run());
        ASSERT_TRUE(meterRunning()) << "the meter ended during " << name;
        if (linkStats().connections == 0) {
            ASSERT_TRUE(reopenLinkThroughSetup()) << "the link could not be opened after " << name
                                                  << ": " << reopenTrouble.toStdString();
        }
        if (i % steps.size() == steps.size() - 1)
            memory.push_back(residentKiB(meterPid()));
    }
    memory.push_back(residentKiB(meterPid()));

    // The worst case last: a request that is never answered must be given up.
    ASSERT_NO_FATAL_FAILURE(holdFault("silent", 2s));
    // The meter has two seconds to recover; the rate is measured after them, not once it has.
    QThread::msleep(2000);
    dismissErrorBoxes();
    const double rateAfter = requestRate(2s);
    EXPECT_GE(rateAfter, 0.8 * fullRate)
        << "full rate " << fullRate << "/s, two seconds after the faults " << rateAfter << "/s";
    EXPECT_TRUE(meterRunning());
    EXPECT_GE(reopens, 4);

    QStringList trail;
    for (qint64 kib : memory)
        trail << QString::number(kib);
    std::printf("fault run: %d reopens, %d error boxes, %.1f requests/s before, %.1f after, "
                "resident KiB per cycle: %s\n",
                reopens, errorBoxes, fullRate, rateAfter, qPrintable(trail.join(u' ')));
#ifndef DIALORA_SANITIZED
    // Sanitized builds keep freed memory in quarantine, so their size says nothing; there the
    // leak checker looks at the meter's end instead.
    ASSERT_GE(memory.size(), 2u);
    EXPECT_LT(memory.back() - memory.front(), 4 * 1024)
        << "the meter grew from " << memory.front() << " KiB to " << memory.back() << " KiB";
#endif

    // The host's window goes: the meter closes as usual, and a sanitized meter checks for
    // leaks on the way out.
    ASSERT_TRUE(controlLink("close-window", host));
    ASSERT_TRUE(meter->waitForFinished(30000)) << "the meter did not close with the host";
    EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(meter->exitCode(), 0);
}

// A host that floods the link, with valid replies, with ';' only and with printable garbage,
// as fast as the meter reads up to the host's rate (60 MB/s). Through each flood the meter
// must stay within 10 MiB of its resting size and its menu must keep opening; two seconds
// after each flood it polls at its full rate again. DIALORA_FLOOD_SECONDS sets the length of
// each flood (20 s unless set); the times the menu took are printed, not checked.
TEST_F(FaultRunTest, FloodsLeaveTheMeterSmallAndResponsive)
{
    const int floodSeconds = qEnvironmentVariableIsSet("DIALORA_FLOOD_SECONDS")
        ? qEnvironmentVariableIntValue("DIALORA_FLOOD_SECONDS")
        : 20;
    const double fullRate = requestRate(2s);
    ASSERT_GT(fullRate, 20.0) << "the meter does not poll";
    const qint64 restKiB = residentKiB(meterPid());
    const qint64 quietMenuMs = menuOpeningMs();
    ASSERT_GE(quietMenuMs, 0) << "no menu without a flood";

    for (const char *kind : {"flood-replies", "flood-semicolons", "flood-garbage"}) {
        SCOPED_TRACE(kind);
        const qint64 floodedBefore = linkStats().flooded;
        ASSERT_TRUE(controlLink(QByteArray("fault ") + kind));
        qint64 largestKiB = restKiB;
        QList<qint64> menuTimes;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < floodSeconds * 1000) {
            // Samples spread over the flood, which runs for its set time.
            QThread::msleep(1500);
            largestKiB = std::max(largestKiB, residentKiB(meterPid()));
            menuTimes.append(menuOpeningMs());
        }
        largestKiB = std::max(largestKiB, residentKiB(meterPid()));
        const double floodRate =
            (linkStats().flooded - floodedBefore) / 1e6 * 1000 / clock.elapsed();
        ASSERT_TRUE(controlLink("fault none"));
        ASSERT_TRUE(meterRunning()) << "the meter ended during the flood";
        // The two seconds the meter has to recover, as after the faults.
        QThread::msleep(2000);
        const double rateAfter = requestRate(2s);

        QStringList menus;
        for (qint64 ms : menuTimes)
            menus << QString::number(ms);
        std::printf("%s for %d s at %.1f MB/s: resident %lld KiB at rest, %lld KiB at most; "
                    "menu opened in %lld ms before, during: %s ms; %.1f requests/s before, "
                    "%.1f two seconds after\n",
                    kind, floodSeconds, floodRate, restKiB, largestKiB, quietMenuMs,
                    qPrintable(menus.join(u' ')), fullRate, rateAfter);
        EXPECT_FALSE(menuTimes.contains(-1)) << "the menu did not open during the flood";
        EXPECT_TRUE(linkStats().connections == 1) << "the link was lost";
        EXPECT_GE(rateAfter, 0.8 * fullRate);
#ifndef DIALORA_SANITIZED
        EXPECT_LE(largestKiB - restKiB, 10 * 1024);
#endif
    }
}

} // namespace
} // namespace dialora
