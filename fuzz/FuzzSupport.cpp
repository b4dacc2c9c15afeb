/*
 * Shared set-up for the fuzz targets: one offscreen application with a settings folder of its own,
 * meter windows built on a fake desktop and left for the target to drive, input bytes read as
 * text, a choice of three default locales, and a failed property turned into an abort.
 */
#include "FuzzSupport.h"

#include "FakeDesktopServices.h"

#include "platform/qt/ClientSocket.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace dialora::fuzz {

namespace {

test::FakeDesktopServices &hostDesktop()
{
    // Built once and shared by every meter: a process for the host, one for this program, and one
    // visible window.
    static test::FakeDesktopServices desktop = [] {
        test::FakeDesktopServices made;
        made.addProcess(100, "ObrinRGX");
        made.addProcess(200, "Dialora");
        made.addWindow({10, 100, "Obrin RGX", true, {100, 50, 600, 400}});
        return made;
    }();
    return desktop;
}

} // namespace

void StartApplication()
{
    // Static because QApplication keeps the argc and argv it is given for its whole life.
    static int argc = 1;
    static char name[] = "dialora_fuzz";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, so the folder exists until the process ends.
    static QTemporaryDir appData;
    qputenv("APPDATA", appData.path().toLocal8Bit());
    new QApplication(argc, argv); // lives as long as the process
}

QString Latin1Text(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString Utf8Text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

std::unique_ptr<TMainForm> MakeMeter()
{
    StartApplication();
    auto meter = std::make_unique<TMainForm>(hostDesktop());
    meter->RGXClient->Close();
    meter->tmrTick.stop();
    return meter;
}

void UseLocale(uint8_t selector, TMainForm &meter)
{
    static const QLocale kLocales[] = {
        QLocale::c(),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Arabic, QLocale::Egypt),
    };
    // The selector wraps over the three locales: 4 picks the German one.
    QLocale::setDefault(kLocales[selector % std::size(kLocales)]);
    meter.DecimalSep = TMainForm::DetectDecimalSep();
}

void Require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "Property failed: %s\n", what);
    std::abort();
}

} // namespace dialora::fuzz
