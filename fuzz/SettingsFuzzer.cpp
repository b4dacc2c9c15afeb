// The settings load: any content of a receiver's settings file. Every fault the file can
// have is reported and loading goes on, so nothing may escape LoadSettings.
#include "FuzzSupport.h"

#include "posix/PosixSettingsStore.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace dialora;

const std::string kReceiver = "Rx1";
const PosixSettingsStore kStore;

void writeSettingsFile(const uint8_t *data, size_t size)
{
    const QString path = QString::fromStdString(SettingsPath(kStore, kReceiver));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    fuzz::Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
                  "the settings file can be written");
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::StartApplication();
    writeSettingsFile(data, size);
    TMeterSettings settings;
    LoadSettings(kStore, kReceiver, settings, [](const std::string &, const std::string &caption) {
        fuzz::Require(caption == "Error", "load errors come with the caption Error");
    });
    return 0;
}
