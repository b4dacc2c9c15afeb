#pragma once

#include "geometry/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dialora {

class SettingsStore;

// The meter's settings, kept in one INI file per receiver. The meter's controller holds them;
// all are zero, false or empty until LoadSettings fills them.
struct TMeterSettings {
    std::uint32_t RxCount = 0;           // stored under "Idx"; only written back
    std::uint32_t TickReadFromRgx = 0;   // milliseconds between level requests
    std::uint32_t TickRefreshNeedle = 0; // milliseconds between needle steps
    std::uint32_t TickResetPeak = 0;     // milliseconds until the peak needle resets
    bool PeakActive = false;
    Point HostOffset; // host window's top-left minus the meter window's
    bool StayOnTop = false;
    bool WindowLocked = false;
    std::string HostAddress; // the link socket's host, UTF-8
    int HostPort = 0;        // the link socket's port
    int Xfactor = 0;         // size steps away from the gauge's design size
    bool dBmTextOn = false;
    bool dBmTextBicolor = false;
    std::uint64_t QrgOffset = 0; // hertz added to the shown frequency
    bool QrgOffsetOn = false;
    bool QrgVisible = false;
};

// Shows an error to the user (a message box with the text and the caption, UTF-8); the program
// then carries on.
using ErrorReport = std::function<void(const std::string &text, const std::string &caption)>;

// The longest settings file path, in bytes of its UTF-8 form, that the program accepts.
constexpr int kMaxSettingsPathLength = 511;

// <application-data folder>/Tarvik/Dialora/Dialora_<rxName>.ini, where the application-data
// folder is the store's (see SettingsStore::ApplicationDataFolder). Throws RefusedSettings when
// there is none, and PlatformError when the path is longer than kMaxSettingsPathLength, rather
// than cutting it to another file's name.
std::string SettingsPath(const SettingsStore &store, const std::string &rxName);

// Reads the receiver's settings from `store`; missing keys, or a missing file, give the
// defaults. Errors are reported with the caption "Error" and loading goes on: a file that
// cannot be read, or a path that is too long, gives the defaults; a "QrgOffset" that is no
// unsigned 64-bit number gives 0. A folder or file that someone other than the user could have
// changed (see SettingsStore::UnsafeReason), a file in an encoding that cannot be read, or no
// folder to keep the settings in, is reported and not read: the defaults apply, and the result
// is false, meaning that these settings must not be saved over the file. Otherwise the result
// is true.
bool LoadSettings(const SettingsStore &store, const std::string &rxName, TMeterSettings &settings,
                  const ErrorReport &report);

// Writes the receiver's settings to `store`, with gaugeHeight under "Height", creating the
// folder (open to the user alone) when needed and keeping whatever else the file holds. When
// the folder cannot be created, the folder or file is not the user's alone, or the file cannot
// be read or written (a read-only file is not written), the error is reported with the caption
// "Error" and the previous file stays as it was.
void SaveSettings(const SettingsStore &store, const std::string &rxName,
                  const TMeterSettings &settings, int gaugeHeight, const ErrorReport &report);

} // namespace dialora
