// How the meter ends when nobody is there to answer a box: the X server going away under it,
// and a termination signal while its settings cannot be saved. Real processes of the meter
// and the stand-in host on a private Xvfb under openbox.

#include "DesktopSession.h"
#include "MeterDesktop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace dialora {
namespace {

using test::waitUntil;
using namespace std::chrono_literals;

QString contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ShutdownDesktopTest : public test::HostAndMeterTest
{
protected:
    // Starts the meter as startMeterWindow() does, its standard error going to a file.
    void startMeterKeepingErrors()
    {
        errorsFile = QDir(appData.path()).filePath(QStringLiteral("errors.txt"));
        meter = session.startProcess(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("exec \"$0\" 2>\"$1\""),
                                      test::meterPath(), errorsFile});
        ASSERT_NE(meter, nullptr);
        meterWindow = session.waitForWindow(QStringLiteral("Dialora_Rx1"));
        ASSERT_NE(meterWindow, 0u) << "the meter shows no window";
    }

    // The meter ends by itself within `timeout` with `exitCode`.
    void expectEnd(int exitCode, std::chrono::milliseconds timeout)
    {
        ASSERT_TRUE(meter->state() == QProcess::NotRunning
                    || meter->waitForFinished(int(timeout.count())))
            << "the meter is still running; its errors: " << contentOf(errorsFile).toStdString();
        EXPECT_EQ(meter->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(meter->exitCode(), exitCode) << contentOf(errorsFile).toStdString();
    }

    int savedValue(const QString &key) const
    {
        const QRegularExpression line(QStringLiteral("\\n%1=(-?\\d+)").arg(key));
        const QRegularExpressionMatch match = line.match(contentOf(settingsFile));
        return match.hasMatch() ? match.captured(1).toInt() : -9999;
    }

    QString errorsFile;
};

// What the user changed since the start reaches the file, and the end says the display is
// the trouble.
TEST_F(ShutdownDesktopTest, DisplayGoingAwaySavesTheSettingsAndEndsWithCodeTwo)
{
    startHostWindow();
    ASSERT_TRUE(test::writeMeterSettings(settingsFile, port, {-500, 0}));
    startMeterKeepingErrors();
    waitUntilLinked(*host);
    ASSERT_TRUE(test::dragPointer(session, {650, 150}, {30, -10}));
    ASSERT_TRUE(waitUntil([&] {
        const auto frame = test::meterFrame(session);
        return frame && frame->topLeft() == QPoint(630, 90);
    })) << "the meter was not dragged";

    session.killDisplay();
    expectEnd(2, 10s);
    EXPECT_EQ(savedValue(QStringLiteral("RGX_SM_offset_X")), -530);
    EXPECT_EQ(savedValue(QStringLiteral("RGX_SM_offset_Y")), 10);
    EXPECT_NE(savedValue(QStringLiteral("Height")), -9999) << "the file was not written whole";
    EXPECT_TRUE(contentOf(errorsFile).contains(QStringLiteral("display")))
        << contentOf(errorsFile).toStdString();
}

// A service manager or a logout that sends the signal does not wait on a box nobody sees: the
// save error goes to the standard error and the meter ends.
TEST_F(ShutdownDesktopTest, SaveErrorOnATerminationSignalGoesToStandardErrorAndTheMeterEnds)
{
    // A read-only settings file: the meter reads it, and its save is refused.
    startHostWindow();
    ASSERT_TRUE(test::writeMeterSettings(settingsFile, port, {-500, 0}));
    ASSERT_TRUE(QFile::setPermissions(settingsFile, QFile::ReadOwner));
    const QString before = contentOf(settingsFile);
    startMeterKeepingErrors();
    waitUntilLinked(*host);

    ASSERT_EQ(::kill(pid_t(meter->processId()), SIGTERM), 0);
    expectEnd(0, 5s);
    const QString errors = contentOf(errorsFile);
    EXPECT_TRUE(errors.contains(QStringLiteral("Dialora: Error: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The settings were not saved.")))
        << errors.toStdString();
    EXPECT_EQ(contentOf(settingsFile).toStdString(), before.toStdString());
}

} // namespace
} // namespace dialora
