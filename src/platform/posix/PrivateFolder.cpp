#include "posix/PrivateFolder.h"

#include "numeric/Convert.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dialora {

namespace {

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

std::string errorText(int error)
{
    return std::strerror(error);
}

// ---- paths, as the file system sees them ----

// The folder that holds `path`: "/" for "/" itself, "." for a name without a folder.
std::string parentOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool exists(const std::string &path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0;
}

bool isFolder(const std::string &path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isSymLink(const std::string &path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The absolute path without symbolic links; empty, with errno set, when there is none.
std::string canonicalPath(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
}

// Where the symbolic link `link` leads, as an absolute path; empty when it cannot be read.
std::string linkTarget(const std::string &link)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        return {};
    target.resize(size_t(length));
    if (target.starts_with('/'))
        return CleanPath(target);
    return CleanPath(std::filesystem::absolute(parentOf(link)).string() + '/' + target);
}

// ---- what the user is told ----

std::string ownerName(uid_t uid)
{
    if (const passwd *entry = getpwuid(uid))
        return std::string("the user ") + entry->pw_name + " (uid " + std::to_string(uid) + ")";
    return "the user with uid " + std::to_string(uid);
}

std::string permissions(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// A path as the shell takes it, for commands the user can copy.
std::string shellQuoted(const std::string &path)
{
    std::string quoted = "'";
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + '\'';
}

std::string cannotCheck(const std::string &path, int error)
{
    return "The settings at " + path + " cannot be checked: " + errorText(error) + ".";
}

std::string reasonAgainstOwner(const char *what, const std::string &path, const struct stat &status)
{
    if (status.st_uid != geteuid())
        return std::string("The settings ") + what + " " + path + " belongs to "
            + ownerName(status.st_uid)
            + ", not to you. Move it out of the way, so that the meter can make its own.";
    return {};
}

std::string reasonAgainstPermissions(const char *what, const std::string &path,
                                     const struct stat &status)
{
    if (status.st_mode & kWritableByOthers)
        return std::string("The settings ") + what + " " + path
            + " can be written by other users (permissions " + permissions(status.st_mode)
            + "). Make it yours alone with: chmod go-w " + shellQuoted(path);
    return {};
}

// The settings folder: the user's, and writable by the user alone.
std::string reasonAgainstOwnFolder(const std::string &path, const struct stat &status)
{
    const std::string reason = reasonAgainstOwner("folder", path, status);
    return reason.empty() ? reasonAgainstPermissions("folder", path, status) : reason;
}

// A folder above the settings: the user's or the superuser's, and where others may write into
// it, they must not be able to rename what is not theirs.
std::string reasonAgainstAbove(const std::string &path, const struct stat &status)
{
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return "The folder " + path + ", above the settings, belongs to " + ownerName(status.st_uid)
            + ", who could replace them. Set APPDATA to a folder of your own.";
    if ((status.st_mode & kWritableByOthers) && !(status.st_mode & S_ISVTX))
        return "The folder " + path
            + ", above the settings, can be written by other users (permissions "
            + permissions(status.st_mode)
            + "), who could replace them. Make it yours alone with: chmod go-w " + shellQuoted(path)
            + " (or set APPDATA to a folder of your own).";
    return {};
}

// The folder and every folder above it, judged where symbolic links lead. The walk starts at
// the nearest folder that exists; with `folderIsOwn`, `folder` itself is judged as the
// settings folder.
std::string reasonAgainstFolders(const std::string &folder, bool folderIsOwn)
{
    std::string existing = CleanPath(folder);
    bool own = folderIsOwn;
    while (!exists(existing)) {
        const std::string parent = parentOf(existing);
        if (parent == existing)
            return {};
        existing = parent;
        own = false;
    }
    std::string path = canonicalPath(existing);
    if (path.empty())
        return cannotCheck(existing, errno);
    for (;;) {
        struct stat status { };
        if (::stat(path.c_str(), &status) != 0)
            return cannotCheck(path, errno);
        const std::string reason =
            own ? reasonAgainstOwnFolder(path, status) : reasonAgainstAbove(path, status);
        if (!reason.empty())
            return reason;
        own = false;
        const std::string parent = parentOf(path);
        if (parent == path)
            return {};
        path = parent;
    }
}

// A folder that is the user's and open to no one else: nobody but the user and the superuser
// can reach what lies below it.
bool isPrivate(const struct stat &status)
{
    return status.st_uid == geteuid() && !(status.st_mode & (S_IRWXG | S_IRWXO));
}

// Whether `folder` or a folder above it, where symbolic links lead, is private.
bool behindPrivateFolder(const std::string &folder)
{
    std::string path = canonicalPath(folder);
    while (!path.empty()) {
        struct stat status { };
        if (::stat(path.c_str(), &status) != 0)
            return false;
        if (isPrivate(status))
            return true;
        const std::string parent = parentOf(path);
        if (parent == path)
            return false;
        path = parent;
    }
    return false;
}

// The settings file itself. Others cannot write a file they cannot reach, whatever its
// permissions say: one behind a private folder, with no other name that might lie elsewhere.
// So a file made under a lax umask stays usable, while one that others can reach must be
// writable by the user alone.
std::string reasonAgainstSettingsFile(const std::string &path, const struct stat &status)
{
    const std::string reason = reasonAgainstOwner("file", path, status);
    if (!reason.empty())
        return reason;
    if (status.st_nlink == 1 && behindPrivateFolder(parentOf(path)))
        return {};
    return reasonAgainstPermissions("file", path, status);
}

// Where a save of `file` writes: through symbolic links to the file they lead to.
std::string savedFile(const std::string &file)
{
    std::string path = file;
    for (int depth = 0; depth < 128 && isSymLink(path); ++depth) {
        const std::string target = linkTarget(path);
        if (target.empty())
            break;
        path = target;
    }
    return isSymLink(path) ? file : path;
}

std::string reasonAgainstFile(const std::string &file)
{
    struct stat link { };
    if (::lstat(file.c_str(), &link) != 0)
        return errno == ENOENT ? std::string() : cannotCheck(file, errno);
    if (!S_ISLNK(link.st_mode))
        return reasonAgainstSettingsFile(file, link);
    const std::string target = savedFile(file);
    const std::string reason = reasonAgainstFolders(parentOf(target), false);
    if (!reason.empty())
        return reason;
    struct stat status { };
    if (::stat(target.c_str(), &status) != 0)
        return errno == ENOENT ? std::string() : cannotCheck(target, errno);
    return reasonAgainstSettingsFile(target, status);
}

// Read-only as a file can be on Windows: the user may not write it, or no one may. The
// superuser may write any file, so for it the permissions alone tell.
bool isReadOnly(const std::string &path, const struct stat &status)
{
    if (!(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

std::string cannotWrite(const std::string &file, const std::string &reason)
{
    return "Cannot write the file " + file + ": " + reason + ". The file is left as it was.";
}

// The permissions for the file that replaces `target`: its own, or the user's alone for a new
// file. Throws PlatformError when the file is read-only.
mode_t replacementPermissions(const std::string &file, const std::string &target)
{
    struct stat status { };
    if (::stat(target.c_str(), &status) != 0)
        return S_IRUSR | S_IWUSR;
    if (isReadOnly(target, status))
        throw PlatformError(cannotWrite(file,
                                        "it is read-only (permissions "
                                            + permissions(status.st_mode)
                                            + "); to let it be saved, make it writable with: "
                                              "chmod u+w "
                                            + shellQuoted(target)));
    return status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
}

// Why `contents` could not all be written; empty when they were. A write cut short, as when
// the disk fills up, shows in the count written.
std::string writeFailure(int descriptor, const std::string &contents)
{
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t count = ::write(descriptor, contents.data() + done, contents.size() - done);
        if (count > 0) {
            done += size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (done == 0 && count < 0)
            return errorText(errno);
        return "only " + std::to_string(done) + " of " + std::to_string(contents.size())
            + " bytes could be written; the disk may be full";
    }
    return {};
}

// Gives a new temporary file its permissions and contents and flushes it to the disk; why
// that failed, or empty. Unlike creating a file, changing its permissions ignores the umask.
std::string fillFailure(int descriptor, const std::string &contents, mode_t permissions)
{
    if (::fchmod(descriptor, permissions) != 0)
        return errorText(errno);
    const std::string failure = writeFailure(descriptor, contents);
    if (!failure.empty())
        return failure;
    return ::fsync(descriptor) == 0 ? std::string() : errorText(errno);
}

// Why `contents` could not be put in the place of `target`; empty when they were.
std::string replaceFailure(const std::string &target, const std::string &contents,
                           mode_t permissions)
{
    std::string temporary = target + ".XXXXXX";
    // Created open to the user alone, or less under an odd umask, until fchmod.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return errorText(errno);
    std::string failure = fillFailure(descriptor, contents, permissions);
    if (::close(descriptor) != 0 && failure.empty())
        failure = errorText(errno);
    if (failure.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        failure = errorText(errno);
    if (!failure.empty())
        ::unlink(temporary.c_str());
    return failure;
}

// Writes a folder's entries through to the disk, so that a file just renamed into it is still
// there after a power loss. Throws PlatformError when the disk reports an error; file systems
// that cannot sync a folder are taken as they are.
void syncFolder(const std::string &folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        throw PlatformError("Cannot open the folder " + folder
                            + " to write it to the disk: " + errorText(errno) + ".");
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    // EINVAL: a file system that has nothing to sync for a folder.
    if (result != 0 && error != EINVAL)
        throw PlatformError("Cannot write the folder " + folder
                            + " to the disk: " + errorText(error) + ".");
}

} // namespace

std::string CleanPath(const std::string &path)
{
    std::string clean = std::filesystem::path(path).lexically_normal().string();
    if (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    return clean.empty() ? std::string(".") : clean;
}

std::string UnsafeSettingsReason(const std::string &folder, const std::string &file)
{
    const std::string reason = reasonAgainstFolders(folder, true);
    return reason.empty() ? reasonAgainstFile(file) : reason;
}

void CreatePrivateFolder(const std::string &folder)
{
    std::vector<std::string> missing;
    for (std::string path = CleanPath(folder); !isFolder(path); path = parentOf(path)) {
        missing.insert(missing.begin(), path);
        if (parentOf(path) == path)
            break;
    }
    for (const std::string &path : missing) {
        if (::mkdir(path.c_str(), S_IRWXU) == 0)
            continue;
        const int error = errno;
        if (error != EEXIST || !isFolder(path))
            throw PlatformError("Cannot create the folder " + folder + ": " + path + ": "
                                + errorText(error) + ".");
    }
}

void ReplaceFile(const std::string &file, const std::string &contents)
{
    const std::string target = savedFile(file);
    const std::string failure =
        replaceFailure(target, contents, replacementPermissions(file, target));
    if (!failure.empty())
        throw PlatformError(cannotWrite(file, failure));
    syncFolder(parentOf(target));
}

} // namespace dialora
