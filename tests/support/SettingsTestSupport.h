#pragma once

#include "settings/Settings.h"
#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <tuple>

inline void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *stream)
{
    *stream << ::testing::PrintToString(bytes.toStdString());
}

namespace dialora {

inline auto fieldsOf(const TMeterSettings &s)
{
    return std::tie(s.RxCount, s.TickReadFromRgx, s.TickRefreshNeedle, s.TickResetPeak,
                    s.PeakActive, s.HostOffset, s.StayOnTop, s.WindowLocked, s.HostAddress,
                    s.HostPort, s.Xfactor, s.dBmTextOn, s.dBmTextBicolor, s.QrgOffset,
                    s.QrgOffsetOn, s.QrgVisible);
}

inline bool operator==(const TMeterSettings &a, const TMeterSettings &b)
{
    return fieldsOf(a) == fieldsOf(b);
}

inline void PrintTo(const TMeterSettings &s, std::ostream *stream)
{
    *stream << "{Idx " << s.RxCount << ", ticks " << s.TickReadFromRgx << '/' << s.TickRefreshNeedle
            << '/' << s.TickResetPeak << ", peak " << s.PeakActive << ", offset (" << s.HostOffset.x
            << ", " << s.HostOffset.y << "), on top " << s.StayOnTop << ", locked "
            << s.WindowLocked << ", host " << s.HostAddress << ':' << s.HostPort << ", Xfactor "
            << s.Xfactor << ", dBm text " << s.dBmTextOn << '/' << s.dBmTextBicolor
            << ", qrg offset " << s.QrgOffset << " on " << s.QrgOffsetOn << ", qrg visible "
            << s.QrgVisible << '}';
}

} // namespace dialora

namespace settings_test {

// The settings in the user's files, as the meter keeps them on this system.
const dialora::SettingsStore &settingsStore();

QByteArray readFile(const QString &path);
// Creates the folders on the way.
void writeFile(const QString &path, const QByteArray &bytes);
// The names in a folder, hidden ones included: a left-over temporary file shows here.
QStringList folderEntries(const QString &folder);

// The permission bits of a file or folder, where symbolic links lead.
mode_t permissionsOf(const QString &path);

// Sets the process's umask, and restores it afterwards.
class UmaskGuard
{
public:
    explicit UmaskGuard(mode_t mask);
    ~UmaskGuard();
    UmaskGuard(const UmaskGuard &) = delete;
    UmaskGuard &operator=(const UmaskGuard &) = delete;

private:
    mode_t m_saved;
};

// Sets an environment variable, or removes it for std::nullopt, and restores it afterwards.
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char *name, const std::optional<QByteArray> &value);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// Lets this process write files of at most `bytes` bytes, as a full disk would: writes past
// the limit fail with "File too large". Unlike permission bits this also stops root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

struct Report {
    QString text;
    QString caption;
};

// Collects what the settings code would show in message boxes.
class ReportRecorder
{
public:
    dialora::ErrorReport function();
    const QList<Report> &reports() const { return m_reports; }

private:
    QList<Report> m_reports;
};

} // namespace settings_test
