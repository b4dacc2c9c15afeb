#pragma once

#include "settings/SettingsStore.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dialora {

// Settings kept in memory, for tests of the settings logic on any system: files are a map from
// path to contents, and each way the system can refuse or fail is a switch.
class MemorySettingsStore final : public SettingsStore
{
public:
    std::string ApplicationDataFolder() const override;
    std::optional<std::string> ReadFile(const std::string &file) const override;
    std::string UnsafeReason(const std::string &folder, const std::string &file) const override;
    void CreatePrivateFolder(const std::string &folder) const override;
    void ReplaceFile(const std::string &file, const std::string &contents) const override;

    // Empty: the user has no application-data folder.
    std::optional<std::string> appData = std::string("/appdata");
    // Changed by ReplaceFile, which the store's interface declares const.
    mutable std::map<std::string, std::string> files;
    // Files that exist but cannot be read.
    std::set<std::string> unreadable;
    // Asked with the folders made so far: the reason to give, empty for none.
    std::function<std::string(const std::set<std::string> &folders)> unsafeReason;
    // Why ReplaceFile fails; empty when it succeeds.
    std::string replaceFailure;

    mutable std::set<std::string> folders;
    // Every call, in order, as "read <file>", "check <file>", "create <folder>" or
    // "replace <file>".
    mutable std::vector<std::string> calls;
};

} // namespace dialora
