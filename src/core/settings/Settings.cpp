#include "settings/Settings.h"

#include "numeric/Convert.h"
#include "platform/PrivateFolder.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <variant>

namespace dialora {

namespace {

const QString kErrorCaption = QStringLiteral("Error");

// Settings that must be neither read nor saved over: a folder or file that others could have
// changed, or no folder of the user's to keep them in.
class RefusedSettings : public PlatformError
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
    // Without a home the settings would land at the root of the file system.
    if (qEnvironmentVariableIsEmpty("HOME"))
        throw RefusedSettings(
            (QStringLiteral(
                 "There is no folder for the settings: none of APPDATA, "
                 "XDG_CONFIG_HOME and HOME is set. Set HOME to your home folder and start "
                 "the meter again."))
                .toStdString());
    return QDir::homePath() + QStringLiteral("/.config");
}

// Throws PlatformError when the file must not be used.
void checkPrivate(const QString &path)
{
    const QString reason = UnsafeSettingsReason(QFileInfo(path).path(), path);
    if (!reason.isEmpty())
        throw RefusedSettings((reason).toStdString());
}

void reportRefused(const PlatformError &refused, const ErrorReport &report)
{
    report(QString::fromStdString(refused.message())
               + QStringLiteral("\nThe meter runs with the default settings and does not save "
                                "them."),
           kErrorCaption);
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
    } catch (const RefusedSettings &refused) {
        usable = false;
        reportRefused(refused, report);
    } catch (const UnreadableEncoding &unreadable) {
        usable = false;
        reportRefused(unreadable, report);
    } catch (const PlatformError &error) {
        report(QString::fromStdString(error.message())
                   + QStringLiteral("\nThe meter runs with the default settings."),
               kErrorCaption);
    }
    return TIniFile();
}

// Where a value lives in the file.
struct Place {
    QString section;
    QString key;
};

// What a key is read from and into.
struct Loading {
    const TIniFile &ini;
    TMeterSettings &settings;
    const ErrorReport &report;
};

// What a key is written from and into.
struct Saving {
    TIniFile &ini;
    const TMeterSettings &settings;
    int gaugeHeight;
};

// ---- the ways a key is read and written ----

// A 32-bit integer; an unsigned setting travels as one too: a value above 2147483647 is
// written as its negative twin and read back as the same value.
template <typename T>
struct Integer {
    T TMeterSettings::*member;
    int defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        from.settings.*member = T(from.ini.ReadInteger(at.section, at.key, defaultValue));
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteInteger(at.section, at.key, int(to.settings.*member));
    }
};
// Spelled out for compilers that deduce no template arguments for aggregates.
template <typename T>
Integer(T TMeterSettings::*, int) -> Integer<T>;

// One coordinate of a point, as an integer key of its own.
struct Coordinate {
    QPoint TMeterSettings::*point;
    int &(QPoint::*coordinate)(); // &QPoint::rx or &QPoint::ry
    int defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        ((from.settings.*point).*coordinate)() =
            from.ini.ReadInteger(at.section, at.key, defaultValue);
    }
    void write(const Place &at, const Saving &to) const
    {
        QPoint value = to.settings.*point; // rx() and ry() want a point they may change
        to.ini.WriteInteger(at.section, at.key, (value.*coordinate)());
    }
};

struct Switch {
    bool TMeterSettings::*member;
    bool defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        from.settings.*member = from.ini.ReadBool(at.section, at.key, defaultValue);
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteBool(at.section, at.key, to.settings.*member);
    }
};

struct Text {
    QString TMeterSettings::*member;
    const char *defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        from.settings.*member =
            from.ini.ReadString(at.section, at.key, QString::fromLatin1(defaultValue));
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteString(at.section, at.key, to.settings.*member);
    }
};

// A 64-bit unsigned number, which the 32-bit integer keys cannot hold, kept as text. One bad
// value must not cost the user the settings read after it, so it is reported and counts as
// the default.
struct LargeNumber {
    quint64 TMeterSettings::*member;
    quint64 defaultValue;
    const char *meaning; // names the setting in the report

    void read(const Place &at, const Loading &from) const
    {
        const QString fallback = QString::number(defaultValue);
        try {
            from.settings.*member =
                StrToUInt64(from.ini.ReadString(at.section, at.key, fallback).toStdString());
        } catch (const ConvertError &error) {
            from.report(QStringLiteral("%1\nThe %2 \"%3\" in %4 is taken as %5.")
                            .arg(QString::fromStdString(error.message()),
                                 QLatin1StringView(meaning), at.key, from.ini.FileName(), fallback),
                        kErrorCaption);
            from.settings.*member = defaultValue;
        }
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteString(at.section, at.key, QString::number(to.settings.*member));
    }
};

// The gauge's height in pixels, written for the file's readers only: the meter sizes its
// gauge from Xfactor.
struct GaugeHeight {
    void read(const Place &, const Loading &) const { }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteInteger(at.section, at.key, to.gaugeHeight);
    }
};

using Rule = std::variant<Integer<quint32>, Integer<int>, Coordinate, Switch, Text, LargeNumber,
                          GaugeHeight>;

struct Setting {
    const char *section; // kReceiver: the section named after the receiver
    const char *key;
    Rule rule;
};

constexpr const char *kReceiver = nullptr;

using S = TMeterSettings; // short, so that the table's columns stay readable

// Every key of the file with its default, in the order that makes a new file's sections and
// keys. Loading reads each key on its own, so the order matters for writing only.
// clang-format off
constexpr Setting kSettings[] = {
    {kReceiver,   "Idx",               Integer{&S::RxCount, 1}},
    {"Needles",   "TickReadFromRgx",   Integer{&S::TickReadFromRgx, 20}},
    {"Needles",   "TickRefreshNeedle", Integer{&S::TickRefreshNeedle, 50}},
    {"Needles",   "TickResetPeak",     Integer{&S::TickResetPeak, 1000}},
    {"Needles",   "PeakActive",        Switch{&S::PeakActive, false}},
    {"Form",      "RGX_SM_offset_X",   Coordinate{&S::HostOffset, &QPoint::rx, 0}},
    {"Form",      "RGX_SM_offset_Y",   Coordinate{&S::HostOffset, &QPoint::ry, 0}},
    {"Form",      "StayOnTop",         Switch{&S::StayOnTop, true}},
    {"Form",      "WindowLocked",      Switch{&S::WindowLocked, false}},
    {"RGXIpData", "IpAddress",         Text{&S::HostAddress, "255.255.255.255"}},
    {"RGXIpData", "IpPort",            Integer{&S::HostPort, 6969}},
    {"Form",      "Height",            GaugeHeight{}},
    {"Form",      "Xfactor",           Integer{&S::Xfactor, 0}},
    {"dBmText",   "State",             Switch{&S::dBmTextOn, true}},
    {"dBmText",   "Color",             Switch{&S::dBmTextBicolor, true}},
    {"Qrg",       "QrgOffset",         LargeNumber{&S::QrgOffset, 0, "frequency offset"}},
    {"Qrg",       "Offset",            Switch{&S::QrgOffsetOn, true}},
    {"Qrg",       "Visible",           Switch{&S::QrgVisible, true}},
};
// clang-format on

Place placeOf(const Setting &setting, const QString &rxName)
{
    return {setting.section ? QString::fromLatin1(setting.section) : rxName,
            QString::fromLatin1(setting.key)};
}

void readSettings(const TIniFile &ini, const QString &rxName, TMeterSettings &settings,
                  const ErrorReport &report)
{
    const Loading from{ini, settings, report};
    for (const Setting &setting : kSettings)
        std::visit([&](const auto &rule) { rule.read(placeOf(setting, rxName), from); },
                   setting.rule);
}

void writeSettings(TIniFile &ini, const QString &rxName, const TMeterSettings &settings,
                   int gaugeHeight)
{
    const Saving to{ini, settings, gaugeHeight};
    for (const Setting &setting : kSettings)
        std::visit([&](const auto &rule) { rule.write(placeOf(setting, rxName), to); },
                   setting.rule);
}

} // namespace

QString SettingsPath(const QString &rxName)
{
    const QString path = applicationDataFolder() + QStringLiteral("/Tarvik/Dialora/Dialora_")
        + rxName + QStringLiteral(".ini");
    if (QFile::encodeName(path).size() > kMaxSettingsPathLength)
        throw PlatformError(
            (QStringLiteral("The settings file path %1 is longer than %2 characters; set "
                            "APPDATA to a shorter folder.")
                 .arg(path, QString::number(kMaxSettingsPathLength)))
                .toStdString());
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
        report(QString::fromStdString(error.message())
                   + QStringLiteral("\nThe settings were not saved."),
               kErrorCaption);
    }
}

} // namespace dialora
