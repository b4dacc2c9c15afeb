#pragma once

#include <string>

namespace dialora {

// The settings' files on a POSIX system. Paths are the file system's bytes (UTF-8 where the
// meter runs); messages name them so.
//
// The settings decide which server the meter connects to and which file it overwrites, so
// only the user may be able to change them: the folder that holds them and the file must be
// the user's and writable by the user alone, and every folder above must be the user's or the
// superuser's and, where others may write into it, keep them from renaming what is not theirs
// (the sticky bit, as on /tmp). The file's own permissions do not count when others cannot
// reach it: when its folder or one above is the user's and open to no one else, and the file
// has no second name. A file that is a symbolic link is judged by what it points to.
//
// Why the settings file `file` in `folder` must not be used, with what the user can do about
// it; empty when it may be used. Folders and a file that do not exist yet are no reason.
std::string UnsafeSettingsReason(const std::string &folder, const std::string &file);

// Creates `folder` and the missing folders above it, each one open to the user alone.
// Throws PlatformError naming the folder when one cannot be made.
void CreatePrivateFolder(const std::string &folder);

// Puts `contents` in the place of `file`, whole or not at all: writes them to a temporary file
// beside it, flushes that to the disk, renames it over the old file and flushes the folder, so
// that the new file is the one found after a power loss. Through a symbolic link the file it
// leads to is replaced. A new file is open to the user alone from its creation on, whatever
// the umask; an old one keeps its permissions. A read-only file is not replaced: one the user
// may not write, or one that no one may write, which the superuser could write regardless.
// Throws PlatformError naming the file; on any failure before the rename the old file stays as
// it was and no temporary file is left.
void ReplaceFile(const std::string &file, const std::string &contents);

// `path` without "." and ".." steps, doubled separators or a separator at the end, as the
// checks above walk it.
std::string CleanPath(const std::string &path);

} // namespace dialora
