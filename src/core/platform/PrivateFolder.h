#pragma once

#include <QString>

namespace dialora {

// The settings decide which server the meter connects to and which file it overwrites, so
// only the user may be able to change them: the folder that holds them and the file must be
// the user's and writable by the user alone, and every folder above must be the user's or the
// superuser's and, where others may write into it, keep them from renaming what is not theirs
// (the sticky bit, as on /tmp). A file that is a symbolic link is judged by what it points to.
//
// Why the settings file `file` in `folder` must not be used, with what the user can do about
// it; empty when it may be used. Folders and a file that do not exist yet are no reason.
QString UnsafeSettingsReason(const QString &folder, const QString &file);

// Creates `folder` and the missing folders above it, each one open to the user alone.
// Throws PlatformError naming the folder when one cannot be made.
void CreatePrivateFolder(const QString &folder);

// Writes a folder's entries through to the disk, so that a file just renamed into it is still
// there after a power loss. Throws PlatformError when the disk reports an error; file systems
// that cannot sync a folder are taken as they are.
void SyncFolder(const QString &folder);

} // namespace dialora
