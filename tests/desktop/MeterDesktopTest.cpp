// The meter as a user runs it: the real program with a settings file, beside the stand-in
// host on a private Xvfb under openbox, looked at through screenshots.

#include "DesktopSession.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtMath>

#include <gtest/gtest.h>

namespace dialora {
namespace {

using test::DesktopSession;
using test::waitForLine;
using test::waitUntil;
using namespace std::chrono_literals;

// The dial's centre and the needle's reach in gauge pixels, at the design size.
constexpr QPointF kDialCentre(132, 285);

class MeterDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.startError().isEmpty()) << session.startError().toStdString();
        ASSERT_TRUE(appData.isValid());
        qputenv("APPDATA", appData.path().toLocal8Bit());
        settingsFile = appData.path() + QStringLiteral("/Tarvik/Dialora/Dialora_Rx1.ini");
        QDir().mkpath(QFileInfo(settingsFile).path());
    }

    void startHost(const QStringList &arguments)
    {
        host = session.startProcess(QStringLiteral(OBRINRGX_PATH),
                                    QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                                QStringLiteral("--stdin-control"),
                                                QStringLiteral("--geometry"),
                                                QStringLiteral("100,100,480,300")}
                                        + arguments);
        ASSERT_NE(host, nullptr);
        const auto listening = waitForLine(*host, QStringLiteral("listening on"));
        ASSERT_TRUE(listening);
        port = listening->section(u':', -1).toInt();
    }

    // A settings file that points the meter at the host and puts it right of the host.
    void writeSettings(const QByteArray &more = {})
    {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Rx1]\nIdx=1\n[Form]\nRGX_SM_offset_X=-500\nRGX_SM_offset_Y=0\n"
                   "[RGXIpData]\nIpAddress=127.0.0.1\nIpPort="
                   + QByteArray::number(port) + "\n" + more);
    }

    void startMeter()
    {
        meter = session.startProcess(QStringLiteral(DIALORA_PATH));
        ASSERT_NE(meter, nullptr);
        meterWindow = session.waitForWindow(QStringLiteral("Dialora_Rx1"));
        ASSERT_NE(meterWindow, 0u);
    }

    // The meter window as it is on the screen now.
    QImage grabMeter()
    {
        const auto frame = session.outerFrameGeometry(meterWindow);
        if (!frame)
            return {};
        const QString shot = appData.filePath(QStringLiteral("screen.png"));
        if (!session.runTool(QStringLiteral("import"),
                             {QStringLiteral("-window"), QStringLiteral("root"), shot})
                 .succeeded())
            return {};
        return QImage(shot).copy(*frame);
    }

    // A line to the host's control input, and its acknowledgement.
    bool controlHost(const QByteArray &line)
    {
        host->write(line + '\n');
        return waitForLine(*host, QStringLiteral("ok ") + QString::fromLatin1(line)).has_value();
    }

    QString readSettings() const
    {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    DesktopSession session{DesktopSession::WindowManager::Openbox};
    QTemporaryDir appData;
    QString settingsFile;
    QProcess *host = nullptr;
    QProcess *meter = nullptr;
    quint32 meterWindow = 0;
    int port = 0;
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
    startHost({QStringLiteral("--level"), QStringLiteral("-73.0"), QStringLiteral("--frequency"),
               QStringLiteral("7074000")});
    writeSettings();
    startMeter();

    // -73 dBm is scale unit 55 of 114 on an arc from 245 degrees sweeping 50.
    const double levelAngle = 245.0 + 55.0 / 114.0 * 50.0;
    QImage gauge;
    ASSERT_TRUE(waitUntil([&] {
        gauge = grabMeter();
        return !gauge.isNull() && redPointsOnRay(gauge, levelAngle) >= 11;
    })) << "the level needle never reached the host's level";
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
    startHost({});
    writeSettings("[Needles]\nTickReadFromRgx=0x1E\n[Form]\nXfactor=5\nWindowLocked=1\n"
                  "; the user's own notes\n[Mine]\nkeep=this\n[Qrg]\nQrgOffset=100\n");
    startMeter();
    // Five size steps: the gauge grows from 105 to 110 pixels high and keeps its ratio.
    EXPECT_TRUE(waitUntil([&] {
        const auto frame = session.outerFrameGeometry(meterWindow);
        return frame && frame->size() == QSize(275, 109) && frame->topLeft() == QPoint(600, 100);
    }));

    ASSERT_TRUE(controlHost("close-window"));
    ASSERT_TRUE(meter->waitForFinished(10000)) << "the meter stayed open without the host";
    EXPECT_EQ(meter->exitCode(), 0);

    const QString saved = readSettings();
    for (const char *line : {"Idx=1", "TickReadFromRgx=30", "Xfactor=5", "Height=110",
                             "WindowLocked=1", "QrgOffset=100", "IpAddress=127.0.0.1",
                             "keep=this", "; the user's own notes", "RGX_SM_offset_X=-500"}) {
        EXPECT_TRUE(saved.contains(QString::fromLatin1(line))) << line << "\n" << saved.toStdString();
    }
    EXPECT_TRUE(saved.contains(QStringLiteral("IpPort=%1").arg(port)));
}

} // namespace
} // namespace dialora
