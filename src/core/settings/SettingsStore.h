#pragma once

#include "numeric/Convert.h"

#include <optional>
#include <string>

namespace dialora {

// Settings that must be neither read nor saved over: a folder or file that others could have
// changed, or no folder of the user's to keep them in.
class RefusedSettings : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// Where the settings live and how their files are reached: the part of keeping settings that
// differs between systems. Paths and file contents are UTF-8 and bytes as they are; every
// error message names the file or folder it is about.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The folder that holds the program's folders of settings, as the system names it for the
    // user. Throws RefusedSettings when the user has none, rather than use a folder at the root
    // of the file system.
    virtual std::string ApplicationDataFolder() const = 0;

    // The whole file, or std::nullopt when it, or its folder, does not exist. Throws
    // PlatformError when it exists but cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string &file) const = 0;

    // Why the settings file `file` in `folder` must not be used because someone other than
    // the user could have changed them, with what the user can do about it; empty when it may
    // be used. A folder or file that does not exist yet is no reason.
    virtual std::string UnsafeReason(const std::string &folder, const std::string &file) const = 0;

    // Creates `folder` and the missing folders above it, open to the user alone. Throws
    // PlatformError naming the folder when one cannot be made.
    virtual void CreatePrivateFolder(const std::string &folder) const = 0;

    // Puts `contents` in the place of `file`, whole or not at all, so that the new file is the
    // one found after a power loss. A new file is open to the user alone; an old one keeps its
    // permissions. A read-only file is not replaced. Throws PlatformError naming the file; on
    // a failure the old file stays as it was.
    virtual void ReplaceFile(const std::string &file, const std::string &contents) const = 0;
};

} // namespace dialora
