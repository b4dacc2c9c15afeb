// Starts a meter window under the locale its environment gives, as a user's session would,
// feeds it a level and a frequency and prints what it made of them, one per line (UTF-8):
// the level read from "-00000073.5" and from "-00000073,5" (in C notation), the status line
// for -73.5 dBm and for -130 dBm, and the frequency line for 7074000 Hz.

#include "FakeDesktopServices.h"

#include "controls/KemSMeter.h"
#include "frmMain/MainForm.h"
#include "platform/qt/ClientSocket.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace dialora;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());

    test::FakeDesktopServices desktop;
    desktop.addProcess(100, "ObrinRGX");
    desktop.addProcess(200, "Dialora");
    desktop.addWindow({10, 100, "Obrin RGX", true, {100, 50, 600, 400}});
    TMainForm meter(desktop);
    meter.socket().Close();
    meter.timer(MeterTimer::Tick).stop();

    QStringList lines;
    for (const char *value : {"-00000073.5", "-00000073,5"}) {
        try {
            lines << QString::number(meter.controller().parseLevel(value));
        } catch (const std::exception &error) {
            lines << QString::fromUtf8(error.what());
        }
    }
    for (const char *value : {"-00000073.5", "-00000130.0"}) {
        try {
            meter.controller().handleLevel(value);
            lines << QString::fromStdString(meter.gauge().Scale()->Text3()->Value());
        } catch (const std::exception &error) {
            lines << QString::fromUtf8(error.what());
        }
    }
    meter.controller().settings().QrgVisible = true;
    meter.controller().handleFrequency("00007074000");
    lines << QString::fromStdString(meter.gauge().Scale()->Text5()->Value());

    std::fputs(lines.join(u'\n').toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
