#pragma once

#include <QPoint>
#include <QString>

#include <functional>

namespace dialora {

// The meter's settings, kept in one INI file per receiver. The main window inherits them as
// plain members; all are zero, false or empty until LoadSettings fills them.
struct TMeterSettings {
    quint32 RxCount = 0;           // stored under "Idx"; only written back
    quint32 TickReadFromRgx = 0;   // milliseconds between level requests
    quint32 TickRefreshNeedle = 0; // milliseconds between needle steps
    quint32 TickResetPeak = 0;     // milliseconds until the peak needle resets
    bool PeakActive = false;
    QPoint HostOffset; // host window's top-left minus the meter window's
    bool StayOnTop = false;
    bool WindowLocked = false;
    QString HostAddress; // the link socket's host
    int HostPort = 0;    // the link socket's port
    int Xfactor = 0;     // size steps away from the gauge's design size
    bool dBmTextOn = false;
    bool dBmTextBicolor = false;
    quint64 QrgOffset = 0; // hertz added to the shown frequency
    bool QrgOffsetOn = false;
    bool QrgVisible = false;
};

// Shows an error to the user (a message box with the text and the caption); the program then
// carries on.
using ErrorReport = std::function<void(const QString &text, const QString &caption)>;

// The longest settings file path, in bytes of its 8-bit form, that the program accepts.
constexpr int kMaxSettingsPathLength = 511;

// <application-data folder>/Tarvik/Dialora/Dialora_<rxName>.ini, where the application-data
// folder is $APPDATA when set, else $XDG_CONFIG_HOME, else ~/.config. Throws PlatformError when
// none of them is set, rather than use a folder at the root of the file system, and when the
// path is longer than kMaxSettingsPathLength, rather than cutting it to another file's name.
QString SettingsPath(const QString &rxName);

// Reads the receiver's settings; missing keys, or a missing file, give the defaults. Errors are
// reported with the caption "Error" and loading goes on: a file that cannot be read, or a path
// that is too long, gives the defaults; a "QrgOffset" that is no unsigned 64-bit number
// gives 0. A folder or file that someone other than the user could have changed (see
// UnsafeSettingsReason), a file in an encoding that cannot be read, or no folder to keep the
// settings in, is reported and not read: the defaults apply, and the result is false, meaning
// that these settings must not be saved over the file. Otherwise the result is true.
bool LoadSettings(const QString &rxName, TMeterSettings &settings, const ErrorReport &report);

// Writes the receiver's settings, with gaugeHeight under "Height", creating the folder (open to
// the user alone) when needed and keeping whatever else the file holds. When the folder cannot
// be created, the folder or file is not the user's alone, or the file cannot be read or
// written (a read-only file is not written), the error is reported with the caption "Error"
// and the previous file stays as it was.
void SaveSettings(const QString &rxName, const TMeterSettings &settings, int gaugeHeight,
                  const ErrorReport &report);

} // namespace dialora
