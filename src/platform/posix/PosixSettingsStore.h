#pragma once

#include "settings/SettingsStore.h"

namespace dialora {

// The settings in the user's files on a POSIX system. The application-data folder is $APPDATA
// when set, else $XDG_CONFIG_HOME, else ~/.config; the checks and the safe replacement are
// those of PrivateFolder.h.
class PosixSettingsStore final : public SettingsStore
{
public:
    std::string ApplicationDataFolder() const override;
    std::optional<std::string> ReadFile(const std::string &file) const override;
    std::string UnsafeReason(const std::string &folder, const std::string &file) const override;
    void CreatePrivateFolder(const std::string &folder) const override;
    void ReplaceFile(const std::string &file, const std::string &contents) const override;
};

} // namespace dialora
