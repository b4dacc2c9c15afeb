/*
 * Each override logs itself in calls first, so a test sees even a call that then fails; the public
 * switches then decide whether it throws or what it returns.
 */
#include "MemorySettingsStore.h"

namespace dialora {

std::string MemorySettingsStore::ApplicationDataFolder() const
{
    if (!appData)
        throw RefusedSettings("There is no folder for the settings.");
    return *appData;
}

std::optional<std::string> MemorySettingsStore::ReadFile(const std::string &file) const
{
    calls.push_back("read " + file);
    // A locked file fails before the map is looked at, even when the map holds its contents.
    if (unreadable.contains(file))
        throw PlatformError("Cannot read the file " + file + ": it is locked.");
    const auto found = files.find(file);
    if (found == files.end())
        return std::nullopt;
    return found->second;
}

std::string MemorySettingsStore::UnsafeReason(const std::string &, const std::string &file) const
{
    calls.push_back("check " + file);
    // With no unsafeReason set, every check passes with an empty reason.
    return unsafeReason ? unsafeReason(folders) : std::string();
}

void MemorySettingsStore::CreatePrivateFolder(const std::string &folder) const
{
    calls.push_back("create " + folder);
    folders.insert(folder);
}

void MemorySettingsStore::ReplaceFile(const std::string &file, const std::string &contents) const
{
    calls.push_back("replace " + file);
    // A failing write leaves files as it was.
    if (!replaceFailure.empty())
        throw PlatformError("Cannot write the file " + file + ": " + replaceFailure + ".");
    files[file] = contents;
}

} // namespace dialora
