#include "settings/Settings.h"

#include "platform/Convert.h"
#include "platform/PrivateFolder.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dialora {

namespace {

const QString kErrorCaption = QStringLiteral("Error");

const QString kNeedles = QStringLiteral("Needles");
const QString kForm = QStringLiteral("Form");
const QString kIpData = QStringLiteral("RGXIpData");
const QString kDbmText = QStringLiteral("dBmText");
const QString kQrg = QStringLiteral("Qrg");

// A settings folder or file that others could have changed.
class UnsafeSettings : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

QString applicationDataFolder()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return appData;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configHome.isEmpty())
        return configHome;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Throws PlatformError when the file must not be used.
void checkPrivate(const QString &path)
{
    const QString reason = UnsafeSettingsReason(QFileInfo(path).path(), path);
    if (!reason.isEmpty())
        throw UnsafeSettings(reason);
}

// The settings file as read; an empty one, after a report, when it cannot be read or must not
// be used. `usable` tells whether the settings may later be saved over it.
TIniFile openForLoading(const QString &rxName, const ErrorReport &report, bool &usable)
{
    usable = true;
    try {
        const QString path = SettingsPath(rxName);
        checkPrivate(path);
        return TIniFile(path);
    } catch (const UnsafeSettings &unsafe) {
        usable = false;
        report(unsafe.message()
                       + QStringLiteral("\nThe meter runs with the default settings and saves "
                                        "nothing there."),
               kErrorCaption);
    } catch (const PlatformError &error) {
        report(error.message() + QStringLiteral("\nThe meter runs with the default settings."),
               kErrorCaption);
    }
    return TIniFile();
}

// One bad value must not cost the user the settings read after it, so the error is reported
// here and loading goes on.
quint64 readQrgOffset(const TIniFile &ini, const ErrorReport &report)
{
    try {
        return StrToUInt64(ini.ReadString(kQrg, QStringLiteral("QrgOffset"), QStringLiteral("0")));
    } catch (const ConvertError &error) {
        report(QStringLiteral("%1\nThe frequency offset \"QrgOffset\" in %2 is taken as 0.")
                       .arg(error.message(), ini.FileName()),
               kErrorCaption);
        return 0;
    }
}

// The unsigned settings travel as 32-bit integers: a value above 2147483647 is written as its
// negative twin and read back as the same value.
void readSettings(const TIniFile &ini, const QString &rxName, TMeterSettings &settings,
                  const ErrorReport &report)
{
    settings.RxCount = quint32(ini.ReadInteger(rxName, QStringLiteral("Idx"), 1));
    settings.TickReadFromRgx =
            quint32(ini.ReadInteger(kNeedles, QStringLiteral("TickReadFromRgx"), 20));
    settings.TickRefreshNeedle =
            quint32(ini.ReadInteger(kNeedles, QStringLiteral("TickRefreshNeedle"), 50));
    settings.TickResetPeak =
            quint32(ini.ReadInteger(kNeedles, QStringLiteral("TickResetPeak"), 1000));
    settings.PeakActive = ini.ReadBool(kNeedles, QStringLiteral("PeakActive"), false);
    settings.HostOffset.setX(ini.ReadInteger(kForm, QStringLiteral("RGX_SM_offset_X"), 0));
    settings.HostOffset.setY(ini.ReadInteger(kForm, QStringLiteral("RGX_SM_offset_Y"), 0));
    settings.StayOnTop = ini.ReadBool(kForm, QStringLiteral("StayOnTop"), true);
    settings.WindowLocked = ini.ReadBool(kForm, QStringLiteral("WindowLocked"), false);
    settings.HostAddress = ini.ReadString(kIpData, QStringLiteral("IpAddress"),
                                          QStringLiteral("255.255.255.255"));
    settings.HostPort = ini.ReadInteger(kIpData, QStringLiteral("IpPort"), 6969);
    settings.Xfactor = ini.ReadInteger(kForm, QStringLiteral("Xfactor"), 0);
    settings.dBmTextOn = ini.ReadBool(kDbmText, QStringLiteral("State"), true);
    settings.dBmTextBicolor = ini.ReadBool(kDbmText, QStringLiteral("Color"), true);
    settings.QrgOffset = readQrgOffset(ini, report);
    settings.QrgOffsetOn = ini.ReadBool(kQrg, QStringLiteral("Offset"), true);
    settings.QrgVisible = ini.ReadBool(kQrg, QStringLiteral("Visible"), true);
}

// In this order the keys make a new file's sections and keys.
void writeSettings(TIniFile &ini, const QString &rxName, const TMeterSettings &settings,
                   int gaugeHeight)
{
    ini.WriteInteger(rxName, QStringLiteral("Idx"), int(settings.RxCount));
    ini.WriteInteger(kNeedles, QStringLiteral("TickReadFromRgx"), int(settings.TickReadFromRgx));
    ini.WriteInteger(kNeedles, QStringLiteral("TickRefreshNeedle"),
                     int(settings.TickRefreshNeedle));
    ini.WriteInteger(kNeedles, QStringLiteral("TickResetPeak"), int(settings.TickResetPeak));
    ini.WriteBool(kNeedles, QStringLiteral("PeakActive"), settings.PeakActive);
    ini.WriteInteger(kForm, QStringLiteral("RGX_SM_offset_X"), settings.HostOffset.x());
    ini.WriteInteger(kForm, QStringLiteral("RGX_SM_offset_Y"), settings.HostOffset.y());
    ini.WriteBool(kForm, QStringLiteral("StayOnTop"), settings.StayOnTop);
    ini.WriteBool(kForm, QStringLiteral("WindowLocked"), settings.WindowLocked);
    ini.WriteString(kIpData, QStringLiteral("IpAddress"), settings.HostAddress);
    ini.WriteInteger(kIpData, QStringLiteral("IpPort"), settings.HostPort);
    ini.WriteInteger(kForm, QStringLiteral("Height"), gaugeHeight);
    ini.WriteInteger(kForm, QStringLiteral("Xfactor"), settings.Xfactor);
    ini.WriteBool(kDbmText, QStringLiteral("State"), settings.dBmTextOn);
    ini.WriteBool(kDbmText, QStringLiteral("Color"), settings.dBmTextBicolor);
    ini.WriteString(kQrg, QStringLiteral("QrgOffset"), QString::number(settings.QrgOffset));
    ini.WriteBool(kQrg, QStringLiteral("Offset"), settings.QrgOffsetOn);
    ini.WriteBool(kQrg, QStringLiteral("Visible"), settings.QrgVisible);
}


} // namespace

QString SettingsPath(const QString &rxName)
{
    const QString path = applicationDataFolder() + QStringLiteral("/Tarvik/Dialora/Dialora_")
            + rxName + QStringLiteral(".ini");
    if (QFile::encodeName(path).size() > kMaxSettingsPathLength)
        throw PlatformError(
                QStringLiteral("The settings file path %1 is longer than %2 characters; set "
                               "APPDATA to a shorter folder.")
                        .arg(path, QString::number(kMaxSettingsPathLength)));
    return path;
}

bool LoadSettings(const QString &rxName, TMeterSettings &settings, const ErrorReport &report)
{
    bool usable = true;
    readSettings(openForLoading(rxName, report, usable), rxName, settings, report);
    return usable;
}

void SaveSettings(const QString &rxName, const TMeterSettings &settings, int gaugeHeight,
                  const ErrorReport &report)
{
    try {
        const QString path = SettingsPath(rxName);
        // Checked before a folder is made in a place others control, and again after, in
        // case someone else made it first.
        checkPrivate(path);
        CreatePrivateFolder(QFileInfo(path).path());
        checkPrivate(path);
        TIniFile ini(path);
        writeSettings(ini, rxName, settings, gaugeHeight);
        ini.Save();
    } catch (const PlatformError &error) {
        report(error.message() + QStringLiteral("\nThe settings were not saved."), kErrorCaption);
    }
}

} // namespace dialora
