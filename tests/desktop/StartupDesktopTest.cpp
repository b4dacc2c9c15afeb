// The meter's start-up as a user meets it: real processes of the meter and the stand-in host
// on a private Xvfb under openbox.

#include "DesktopSession.h"
#include "MeterDesktop.h"
#include "UnreapedChild.h"

#include <gtest/gtest.h>

namespace dialora {
namespace {

using test::waitUntil;
using namespace std::chrono_literals;

// The meter's outer frame as the tests measure it; the right-edge case subtracts its width from
// 1280, so a flush-right meter starts at x = 1017.
constexpr QSize kMeterSize(263, 104);

class StartupDesktopTest : public test::HostAndMeterTest
{
protected:
    QProcess *startMeter() { return test::startMeter(session); }

    // The meter caption on a window of `meter`; empty while it shows none.
    QString captionOf(const QProcess &meter) const
    {
        // With --all, xdotool lists only windows that match both the process id and the name
        // pattern, so windows of other copies are left out.
        const test::ToolResult windows =
            session.xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                             QStringLiteral("--pid"), QString::number(meter.processId()),
                             QStringLiteral("--name"), QStringLiteral("^Dialora_Rx")});
        for (const QString &id : windows.output.split(u'\n', Qt::SkipEmptyParts)) {
            const test::ToolResult name = session.xdotool({QStringLiteral("getwindowname"), id});
            // Each line of the search is asked for its title again, and the trailing newline of
            // xdotool's output is cut off before it is returned.
            if (name.succeeded() && name.output.startsWith(QStringLiteral("Dialora_Rx")))
                return name.output.chopped(1);
        }
        return {};
    }

    // A process that has already ended makes waitForFinished return false, so the state is checked
    // first and a quick exit still counts as ending.
    static bool endsWithin(QProcess &process, std::chrono::milliseconds timeout)
    {
        return process.state() == QProcess::NotRunning
            || process.waitForFinished(int(timeout.count()));
    }
};

// With no host window, the meter shows its box and no meter window, and it keeps running until the
// box is answered; only then does it end with 1.
TEST_F(StartupDesktopTest, WithoutTheHostTheBoxShowsAndTheMeterEndsWithCodeOne)
{
    QProcess *meter = startMeter();
    ASSERT_NE(meter, nullptr);
    const quint32 box = session.waitForWindow(QStringLiteral("Obrin RGX software"));
    ASSERT_NE(box, 0u) << "no message box";
    EXPECT_EQ(session.waitForWindow(QStringLiteral("Dialora_Rx1"), 300ms), 0u);
    // Waiting 500 ms gives an early exit time to show up before the box is dismissed.
    EXPECT_FALSE(endsWithin(*meter, 500ms)) << "the meter ended before the box was dismissed";

    // The box is activated and synced first so that the Return key reaches it and not another
    // window.
    session.xdotool(
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box)});
    session.xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(box),
                     QStringLiteral("Return")});
    ASSERT_TRUE(endsWithin(*meter, 10s));
    EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(meter->exitCode(), 1);
}

// Copies started one after another take receivers 1 to 4 in order, each laid on the host's corner
// at (300, 200), and a fifth ends with 1 and shows no window.
TEST_F(StartupDesktopTest, FourCopiesServeReceiversOneToFourAndAFifthEndsAtOnce)
{
    startHostWindow({300, 200});
    for (int receiver = 1; receiver <= 4; ++receiver) {
        QProcess *meter = startMeter();
        ASSERT_NE(meter, nullptr);
        const QString caption = QStringLiteral("Dialora_Rx%1").arg(receiver);
        const quint32 window = session.waitForWindow(caption);
        ASSERT_NE(window, 0u) << caption.toStdString();
        // Without stored settings the meter lies on the host's top-left corner.
        ASSERT_TRUE(waitUntil([&] {
            // Looked up again: the first window with the caption may still be replaced.
            return session.outerFrameGeometry(session.waitForWindow(caption, 1s))
                == QRect(QPoint(300, 200), kMeterSize);
        })) << caption.toStdString();
    }

    // All four receivers are taken by now, so this copy has none to serve.
    QProcess *fifth = startMeter();
    ASSERT_NE(fifth, nullptr);
    ASSERT_TRUE(endsWithin(*fifth, 10s));
    EXPECT_EQ(fifth->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fifth->exitCode(), 1);
    EXPECT_EQ(session.waitForWindow(QStringLiteral("Dialora_Rx5"), 300ms), 0u);
}

// The copies may claim receivers in any order, so only the set of captions is compared.
TEST_F(StartupDesktopTest, FourCopiesStartedTogetherTakeReceiversOneToFour)
{
    startHostWindow({300, 200});
    const QStringList receivers = {QStringLiteral("Dialora_Rx1"), QStringLiteral("Dialora_Rx2"),
                                   QStringLiteral("Dialora_Rx3"), QStringLiteral("Dialora_Rx4")};
    // Whether the copies see one another at start-up is a race: a few rounds give it a chance.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        QList<QProcess *> meters;
        for (int copy = 0; copy < 4; ++copy)
            meters.append(startMeter());
        ASSERT_FALSE(meters.contains(nullptr));

        QStringList captions;
        for (QProcess *meter : meters) {
            QString caption;
            // The lambda stores the caption it saw, so the value the wait ended on is the one
            // kept.
            EXPECT_TRUE(waitUntil([&] { return !(caption = captionOf(*meter)).isEmpty(); }))
                << "copy " << meter->processId() << " shows no meter window";
            captions.append(caption);
        }
        // After sorting, duplicates or gaps show up as a mismatch with Rx1 to Rx4.
        captions.sort();
        EXPECT_EQ(captions.join(u' ').toStdString(), receivers.join(u' ').toStdString())
            << "each receiver once";
        // Every copy is stopped so that the next round starts with all four receivers free again.
        for (QProcess *meter : meters)
            session.stopProcess(meter);
    }
}

// An ended but unreaped child with the meter's name must not count as a running copy, so the real
// meter still takes receiver 1.
TEST_F(StartupDesktopTest, AZombieNamedLikeTheMeterIsNoCopy)
{
    startHostWindow({300, 200});
    test::UnreapedChild zombie("Dialora");
    ASSERT_GT(zombie.pid(), 0);
    ASSERT_TRUE(zombie.end());

    QProcess *meter = startMeter();
    ASSERT_NE(meter, nullptr);
    EXPECT_NE(session.waitForWindow(QStringLiteral("Dialora_Rx1")), 0u);
    EXPECT_EQ(session.waitForWindow(QStringLiteral("Dialora_Rx2"), 300ms), 0u);
}

// A host at x = 1100 would push a meter placed at its corner past the 1280-pixel edge, so the
// meter is moved left to (1017, 40).
TEST_F(StartupDesktopTest, MeterStaysOnTheScreenBesideAHostAtTheRightEdge)
{
    startHostWindow({1100, 40});
    QProcess *meter = startMeter();
    ASSERT_NE(meter, nullptr);
    const quint32 window = session.waitForWindow(QStringLiteral("Dialora_Rx1"));
    ASSERT_NE(window, 0u);
    const QRect flushRight(QPoint(1280 - kMeterSize.width(), 40), kMeterSize);
    EXPECT_TRUE(waitUntil([&] {
        return session.outerFrameGeometry(session.waitForWindow(QStringLiteral("Dialora_Rx1"), 1s))
            == flushRight;
    }));
}

TEST(StartupWithoutDisplayTest, SaysSoInOneLineAndEndsWithAnError)
{
    QProcess meter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three variables are removed so that Qt finds no display and no other platform to fall
    // back on.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    meter.setProcessEnvironment(environment);
    meter.start(test::meterPath());
    ASSERT_TRUE(meter.waitForFinished(10000));
    EXPECT_EQ(meter.exitStatus(), QProcess::NormalExit) << "crashed";
    // Without a display the meter ends normally with 2 and prints a single line that mentions the
    // display.
    EXPECT_EQ(meter.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(meter.readAllStandardError()).trimmed();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(u'\n')) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("display"), Qt::CaseInsensitive))
        << error.toStdString();
}

} // namespace
} // namespace dialora
