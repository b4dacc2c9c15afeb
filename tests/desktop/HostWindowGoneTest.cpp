// The meter closes itself once the host's window is gone: a real meter window on a private
// Xvfb under openbox, linked over TCP to the stand-in host, which the test then ends.
//
// The meter runs in a child process: this test program started again with --meter-port, so
// that the meter can be pointed at the host's port before its link opens.

#include "DesktopSession.h"
#include "MeterDesktop.h"

#include "app/Application.h"
#include "frmMain/MainForm.h"
#include "platform/qt/ClientSocket.h"
#include "platform/x11/X11DesktopServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace dialora {
namespace {

using test::DesktopSession;
using test::waitForLine;
using namespace std::chrono_literals;

// The child: a meter window whose link goes to 127.0.0.1:`port`. Ends with the meter.
int runMeter(int argc, char **argv, int port)
{
    QString error;
    auto desktop = X11DesktopServices::connect(&error);
    if (!desktop) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    TApplication app(argc, argv);
    try {
        TMainForm meter(*desktop);
        meter.controller().settings().HostAddress = "127.0.0.1";
        meter.controller().settings().HostPort = port;
        meter.controller().openLink();
        meter.show();
        QObject::connect(&meter.timer(MeterTimer::Tick), &QTimer::timeout,
                         &meter.timer(MeterTimer::Tick), [&] {
                             static bool announced = false;
                             if (!announced && meter.controller().cycle().LinkReady) {
                                 announced = true;
                                 std::printf("linked\n");
                                 std::fflush(stdout);
                             }
                         });
        return app.exec();
    } catch (const StartupAborted &aborted) {
        return aborted.exitCode;
    }
}

QString ownPath;

// The stand-in host and a meter linked to it, on a desktop of their own.
class HostWindowGoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.startError().isEmpty()) << session.startError().toStdString();
        const test::StartedHost started = test::startHost(session);
        ASSERT_TRUE(started.error.isEmpty()) << started.error.toStdString();
        host = started.process;
        hostWindow = started.window;

        meter = session.startProcess(
            ownPath, {QStringLiteral("--meter-port"), QString::number(started.port)});
        ASSERT_NE(meter, nullptr);
        ASSERT_TRUE(waitForLine(*meter, QStringLiteral("linked"))) << "the meter did not link";
        ASSERT_NE(session.waitForWindow(QStringLiteral("Dialora_Rx0")), 0u);
    }

    // The meter ends by itself, normally, while the host still serves.
    void expectMeterClosesAlone()
    {
        ASSERT_TRUE(meter->state() == QProcess::NotRunning || meter->waitForFinished(5000))
            << "the meter stayed open";
        EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(meter->exitCode(), 0);
        EXPECT_EQ(host->state(), QProcess::Running);
    }

    DesktopSession session{DesktopSession::WindowManager::Openbox};
    QProcess *host = nullptr;
    QProcess *meter = nullptr;
    quint32 hostWindow = 0;
};

TEST_F(HostWindowGoneTest, MeterStaysWhileTheHostWindowIsThere)
{
    EXPECT_FALSE(meter->waitForFinished(500));
}

TEST_F(HostWindowGoneTest, MeterClosesWhenTheHostWindowCloses)
{
    ASSERT_TRUE(test::sendControl(*host, "close-window"));
    expectMeterClosesAlone();
}

// While the link is down the meter still watches the host's window.
TEST_F(HostWindowGoneTest, MeterClosesWithTheHostWindowAfterTheLinkIsLost)
{
    ASSERT_TRUE(test::sendControl(*host, "reset-connections"));
    EXPECT_FALSE(meter->waitForFinished(300));
    ASSERT_TRUE(test::sendControl(*host, "close-window"));
    expectMeterClosesAlone();
}

TEST_F(HostWindowGoneTest, MeterClosesWhenTheHostWindowChangesItsTitle)
{
    ASSERT_TRUE(session
                    .xdotool({QStringLiteral("set_window"), QStringLiteral("--name"),
                              QStringLiteral("Obrin RGX (renamed)"), QString::number(hostWindow)})
                    .succeeded());
    expectMeterClosesAlone();
}

} // namespace
} // namespace dialora

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--meter-port") == 0)
            return dialora::runMeter(argc, argv, std::atoi(argv[i + 1]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    // The meters keep their settings files away from the user's.
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    dialora::ownPath = QCoreApplication::applicationFilePath();
    return RUN_ALL_TESTS();
}
