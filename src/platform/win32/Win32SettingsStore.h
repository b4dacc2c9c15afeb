#pragma once

// The store's ReplaceFile is not the system's: the macro that would rename it to ReplaceFileW
// goes before the interface is read (windows.h is not read twice, so it does not come back).
// clang-format off
#include <windows.h>
#undef ReplaceFile
#include "settings/SettingsStore.h"
// clang-format on

namespace dialora::win32 {

// The settings in the user's files on Windows. The application-data folder is %APPDATA% when
// set, else the roaming application-data folder the system names for the user.
//
// Under the application-data folder, the folders on the way to the settings and the file must
// be what they seem: a junction or symbolic link there could lead the settings, and their
// saves, to a place the user did not choose. Who may write them is left to the folders'
// permissions, which Windows sets for the user's profile; folders made here are the user's
// alone, and so is a new file.
class Win32SettingsStore final : public SettingsStore
{
public:
    std::string ApplicationDataFolder() const override;
    std::optional<std::string> ReadFile(const std::string &file) const override;
    std::string UnsafeReason(const std::string &folder, const std::string &file) const override;
    void CreatePrivateFolder(const std::string &folder) const override;
    // Writes a temporary file beside `file`, flushes and closes it (Windows replaces no file
    // that is still open) and renames it over `file` with the rename written through to the
    // disk. An old file's permissions go onto the new one.
    void ReplaceFile(const std::string &file, const std::string &contents) const override;
};

} // namespace dialora::win32
