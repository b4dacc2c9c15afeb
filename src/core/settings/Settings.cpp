#include "settings/Settings.h"

#include "numeric/Convert.h"
#include "settings/IniFile.h"
#include "settings/SettingsStore.h"

#include <variant>

namespace dialora {

namespace {

const std::string kErrorCaption = "Error";

// The folder of a settings file, which SettingsPath names with '/' on every system.
std::string folderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

// Throws RefusedSettings when the file must not be used.
void checkPrivate(const SettingsStore &store, const std::string &path)
{
    const std::string reason = store.UnsafeReason(folderOf(path), path);
    if (!reason.empty())
        throw RefusedSettings(reason);
}

void reportRefused(const PlatformError &refused, const ErrorReport &report)
{
    report(refused.message() + "\nThe meter runs with the default settings and does not save them.",
           kErrorCaption);
}

// The settings file as read; an empty one, after a report, when it cannot be read or must not
// be used. `usable` tells whether the settings may later be saved over it.
TIniFile openForLoading(const SettingsStore &store, const std::string &rxName,
                        const ErrorReport &report, bool &usable)
{
    usable = true;
    try {
        const std::string path = SettingsPath(store, rxName);
        checkPrivate(store, path);
        return TIniFile(store, path);
    } catch (const RefusedSettings &refused) {
        usable = false;
        reportRefused(refused, report);
    } catch (const UnreadableEncoding &unreadable) {
        usable = false;
        reportRefused(unreadable, report);
    } catch (const PlatformError &error) {
        report(error.message() + "\nThe meter runs with the default settings.", kErrorCaption);
    }
    return TIniFile();
}

// Where a value lives in the file.
struct Place {
    std::string section;
    std::string key;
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
    Point TMeterSettings::*point;
    int Point::*coordinate; // &Point::x or &Point::y
    int defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        (from.settings.*point).*coordinate = from.ini.ReadInteger(at.section, at.key, defaultValue);
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteInteger(at.section, at.key, (to.settings.*point).*coordinate);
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
    std::string TMeterSettings::*member;
    const char *defaultValue;

    void read(const Place &at, const Loading &from) const
    {
        from.settings.*member = from.ini.ReadString(at.section, at.key, defaultValue);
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
    std::uint64_t TMeterSettings::*member;
    std::uint64_t defaultValue;
    const char *meaning; // names the setting in the report

    void read(const Place &at, const Loading &from) const
    {
        const std::string fallback = std::to_string(defaultValue);
        try {
            from.settings.*member = StrToUInt64(from.ini.ReadString(at.section, at.key, fallback));
        } catch (const ConvertError &error) {
            from.report(error.message() + "\nThe " + meaning + " \"" + at.key + "\" in "
                            + from.ini.FileName() + " is taken as " + fallback + ".",
                        kErrorCaption);
            from.settings.*member = defaultValue;
        }
    }
    void write(const Place &at, const Saving &to) const
    {
        to.ini.WriteString(at.section, at.key, std::to_string(to.settings.*member));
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

using Rule = std::variant<Integer<std::uint32_t>, Integer<int>, Coordinate, Switch, Text,
                          LargeNumber, GaugeHeight>;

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
    {"Form",      "RGX_SM_offset_X",   Coordinate{&S::HostOffset, &Point::x, 0}},
    {"Form",      "RGX_SM_offset_Y",   Coordinate{&S::HostOffset, &Point::y, 0}},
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

Place placeOf(const Setting &setting, const std::string &rxName)
{
    return {setting.section ? setting.section : rxName, setting.key};
}

void readSettings(const TIniFile &ini, const std::string &rxName, TMeterSettings &settings,
                  const ErrorReport &report)
{
    const Loading from{ini, settings, report};
    for (const Setting &setting : kSettings)
        std::visit([&](const auto &rule) { rule.read(placeOf(setting, rxName), from); },
                   setting.rule);
}

void writeSettings(TIniFile &ini, const std::string &rxName, const TMeterSettings &settings,
                   int gaugeHeight)
{
    const Saving to{ini, settings, gaugeHeight};
    for (const Setting &setting : kSettings)
        std::visit([&](const auto &rule) { rule.write(placeOf(setting, rxName), to); },
                   setting.rule);
}

} // namespace

std::string SettingsPath(const SettingsStore &store, const std::string &rxName)
{
    const std::string path =
        store.ApplicationDataFolder() + "/Tarvik/Dialora/Dialora_" + rxName + ".ini";
    if (path.size() > size_t(kMaxSettingsPathLength))
        throw PlatformError("The settings file path " + path + " is longer than "
                            + std::to_string(kMaxSettingsPathLength)
                            + " characters; set APPDATA to a shorter folder.");
    return path;
}

bool LoadSettings(const SettingsStore &store, const std::string &rxName, TMeterSettings &settings,
                  const ErrorReport &report)
{
    bool usable = true;
    readSettings(openForLoading(store, rxName, report, usable), rxName, settings, report);
    return usable;
}

void SaveSettings(const SettingsStore &store, const std::string &rxName,
                  const TMeterSettings &settings, int gaugeHeight, const ErrorReport &report)
{
    try {
        const std::string path = SettingsPath(store, rxName);
        // Checked before a folder is made in a place others control, and again after, in
        // case someone else made it first.
        checkPrivate(store, path);
        store.CreatePrivateFolder(folderOf(path));
        checkPrivate(store, path);
        TIniFile ini(store, path);
        writeSettings(ini, rxName, settings, gaugeHeight);
        ini.Save();
    } catch (const PlatformError &error) {
        report(error.message() + "\nThe settings were not saved.", kErrorCaption);
    }
}

} // namespace dialora
